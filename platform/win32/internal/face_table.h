// The faces the system names, and the installed families they stand for. Text must measure and
// draw the same on every machine, so these names never go to fontconfig, whose answer depends on
// whatever fonts a machine happens to have; only names outside the table do.
#pragma once

#include <QString>

#include <windows.h>

namespace qm::win32 {

// The family a face name of a LOGFONTA or a dialog template becomes (case-insensitive); an
// empty face picks the generic family of pitchAndFamily. A name outside the table is returned
// as it is, for fontconfig to resolve.
QString FamilyForFace(const QString& face, BYTE pitchAndFamily = VARIABLE_PITCH | FF_SWISS);

}  // namespace qm::win32
