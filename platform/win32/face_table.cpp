// The face substitution table: every face name the system and its stock objects use, and the
// generic families, mapped to a family that scripts/setup installs (fonts-liberation). Arial,
// Times New Roman and Courier New go to their metric-compatible Liberation faces, so text keeps
// the widths the program was laid out with.
#include "internal/face_table.h"

namespace qm::win32 {

namespace {

struct FaceSubstitute {
  const char* Face;
  const char* Family;
};

constexpr char kSans[] = "Liberation Sans";
constexpr char kSerif[] = "Liberation Serif";
constexpr char kMono[] = "Liberation Mono";

constexpr FaceSubstitute kFaceTable[] = {
    // The program's own faces and the stock fonts' faces.
    {"Arial", kSans},
    {"System", kSans},
    {"MS Shell Dlg", kSans},
    {"MS Shell Dlg 2", kSans},
    {"MS Sans Serif", kSans},
    {"Tahoma", kSans},
    {"Courier New", kMono},
    {"Courier", kMono},
    {"Fixedsys", kMono},
    {"Terminal", kMono},
    {"Times New Roman", kSerif},
    {"MS Serif", kSerif},
    // The generic families (a LOGFONTA without a face asks for one of them).
    {"sans-serif", kSans},
    {"serif", kSerif},
    {"monospace", kMono},
};

const FaceSubstitute* Find(const QString& face) {
  const QString trimmed = face.trimmed();
  for (const FaceSubstitute& entry : kFaceTable) {
    if (trimmed.compare(QLatin1String(entry.Face), Qt::CaseInsensitive) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace

QString FamilyForFace(const QString& face, BYTE pitchAndFamily) {
  if (face.trimmed().isEmpty()) {
    // No face: the family and pitch choose the generic face.
    const int family = pitchAndFamily & 0xF0;
    if ((pitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN) return QLatin1String(kMono);
    if (family == FF_ROMAN) return QLatin1String(kSerif);
    return QLatin1String(kSans);
  }
  if (const FaceSubstitute* entry = Find(face)) return QLatin1String(entry->Family);
  return face;
}

}  // namespace qm::win32
