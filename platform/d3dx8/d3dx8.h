// D3DX 8: the helper library's umbrella header, as code above the platform includes it
// (<d3dx8.h>): the vector and matrix types, three math routines, the normal-map generator and
// the texture helpers (creation, mip chains, loading surfaces with format conversion).
#pragma once

#include <d3d8.h>

#include "platform/d3dx8/d3dx8math.h"
#include "platform/d3dx8/d3dx8tex.h"
