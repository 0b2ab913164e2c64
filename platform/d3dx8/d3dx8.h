// D3DX 8: the helper library's umbrella header, as code above the platform includes it
// (<d3dx8.h>). Only what the system uses: the vector and matrix types, three math routines and
// the normal-map generator.
#pragma once

#include <d3d8.h>

#include "platform/d3dx8/d3dx8math.h"
#include "platform/d3dx8/d3dx8tex.h"
