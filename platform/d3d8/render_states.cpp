/*
 * Serves the known render and texture-stage states from two constant tables, each row pairing a
 * state number with a default value and the pipeline groups it belongs to. Single queries go
 * through a pointer array indexed by state number, built from those tables on first use, while
 * callers that need every state walk the tables directly. Both routes hand out pointers into the
 * same static rows, so a row stays valid for the whole run and is not the caller's to free. A
 * row's Default is not final for a few states, so starting values should come from the two default
 * functions at the end.
 */
#include "platform/d3d8/render_states.h"

#include <bit>

namespace qm::d3d8 {

namespace {

// State values are DWORDs, so a float default is stored as its bit pattern: Float(1.0f) is
// 0x3F800000, not 1. A plain cast would convert the number instead. bit_cast also works in
// constant expressions, which the constexpr tables need.
constexpr DWORD Float(float f) { return std::bit_cast<DWORD>(f); }

// The published defaults of every render state.
constexpr RenderStateInfo RenderStates[] = {
    {D3DRS_ZENABLE, D3DZB_FALSE, GroupPixel},  // D3DZB_TRUE with an automatic depth buffer
    {D3DRS_FILLMODE, D3DFILL_SOLID, GroupPixel},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD, GroupBoth},
    {D3DRS_LINEPATTERN, 0, GroupPixel},
    {D3DRS_ZWRITEENABLE, TRUE, GroupPixel},
    {D3DRS_ALPHATESTENABLE, FALSE, GroupPixel},
    {D3DRS_LASTPIXEL, TRUE, GroupPixel},
    {D3DRS_SRCBLEND, D3DBLEND_ONE, GroupPixel},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO, GroupPixel},
    {D3DRS_CULLMODE, D3DCULL_CCW, GroupVertex},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL, GroupPixel},
    {D3DRS_ALPHAREF, 0, GroupPixel},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, GroupPixel},
    {D3DRS_DITHERENABLE, FALSE, GroupPixel},
    {D3DRS_ALPHABLENDENABLE, FALSE, GroupPixel},
    {D3DRS_FOGENABLE, FALSE, GroupBoth},
    {D3DRS_SPECULARENABLE, FALSE, GroupBoth},
    {D3DRS_ZVISIBLE, 0, GroupPixel},
    {D3DRS_FOGCOLOR, 0, GroupBoth},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE, GroupBoth},
    {D3DRS_FOGSTART, Float(0.0f), GroupBoth},
    {D3DRS_FOGEND, Float(1.0f), GroupBoth},
    {D3DRS_FOGDENSITY, Float(1.0f), GroupBoth},
    {D3DRS_EDGEANTIALIAS, FALSE, GroupPixel},
    {D3DRS_ZBIAS, 0, GroupPixel},
    {D3DRS_RANGEFOGENABLE, FALSE, GroupVertex},
    {D3DRS_STENCILENABLE, FALSE, GroupPixel},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP, GroupPixel},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP, GroupPixel},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP, GroupPixel},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS, GroupPixel},
    {D3DRS_STENCILREF, 0, GroupPixel},
    {D3DRS_STENCILMASK, 0xFFFFFFFF, GroupPixel},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF, GroupPixel},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, GroupPixel},
    {D3DRS_WRAP0, 0, GroupPixel},
    {D3DRS_WRAP1, 0, GroupPixel},
    {D3DRS_WRAP2, 0, GroupPixel},
    {D3DRS_WRAP3, 0, GroupPixel},
    {D3DRS_WRAP4, 0, GroupPixel},
    {D3DRS_WRAP5, 0, GroupPixel},
    {D3DRS_WRAP6, 0, GroupPixel},
    {D3DRS_WRAP7, 0, GroupPixel},
    {D3DRS_CLIPPING, TRUE, GroupVertex},
    {D3DRS_LIGHTING, TRUE, GroupVertex},
    {D3DRS_AMBIENT, 0, GroupVertex},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE, GroupVertex},
    {D3DRS_COLORVERTEX, TRUE, GroupVertex},
    {D3DRS_LOCALVIEWER, TRUE, GroupVertex},
    {D3DRS_NORMALIZENORMALS, FALSE, GroupVertex},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1, GroupVertex},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2, GroupVertex},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL, GroupVertex},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL, GroupVertex},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE, GroupVertex},
    {D3DRS_CLIPPLANEENABLE, 0, GroupVertex},
    {D3DRS_SOFTWAREVERTEXPROCESSING, FALSE, GroupVertex},
    {D3DRS_POINTSIZE, Float(1.0f), GroupVertex},
    {D3DRS_POINTSIZE_MIN, Float(0.0f), GroupVertex},
    {D3DRS_POINTSPRITEENABLE, FALSE, GroupVertex},
    {D3DRS_POINTSCALEENABLE, FALSE, GroupVertex},
    {D3DRS_POINTSCALE_A, Float(1.0f), GroupVertex},
    {D3DRS_POINTSCALE_B, Float(0.0f), GroupVertex},
    {D3DRS_POINTSCALE_C, Float(0.0f), GroupVertex},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE, GroupBoth},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF, GroupBoth},
    {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_DISCRETE, GroupVertex},
    {D3DRS_PATCHSEGMENTS, Float(1.0f), GroupVertex},
    {D3DRS_DEBUGMONITORTOKEN, D3DDMT_ENABLE, GroupBoth},
    {D3DRS_POINTSIZE_MAX, Float(64.0f), GroupVertex},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE, GroupVertex},
    {D3DRS_COLORWRITEENABLE, 0x0000000F, GroupPixel},
    {D3DRS_TWEENFACTOR, Float(0.0f), GroupVertex},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD, GroupPixel},
    {D3DRS_POSITIONORDER, D3DORDER_CUBIC, GroupVertex},
    {D3DRS_NORMALORDER, D3DORDER_LINEAR, GroupVertex},
};

// Stage 0 defaults; COLOROP and ALPHAOP are DISABLE on the other stages and TEXCOORDINDEX is
// the stage's own number.
constexpr StageStateInfo StageStates[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE, GroupPixel},
    {D3DTSS_COLORARG1, D3DTA_TEXTURE, GroupPixel},
    {D3DTSS_COLORARG2, D3DTA_CURRENT, GroupPixel},
    {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, GroupPixel},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE, GroupPixel},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT, GroupPixel},
    {D3DTSS_BUMPENVMAT00, Float(0.0f), GroupPixel},
    {D3DTSS_BUMPENVMAT01, Float(0.0f), GroupPixel},
    {D3DTSS_BUMPENVMAT10, Float(0.0f), GroupPixel},
    {D3DTSS_BUMPENVMAT11, Float(0.0f), GroupPixel},
    {D3DTSS_TEXCOORDINDEX, 0, GroupBoth},
    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, GroupPixel},
    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP, GroupPixel},
    {D3DTSS_BORDERCOLOR, 0, GroupPixel},
    {D3DTSS_MAGFILTER, D3DTEXF_POINT, GroupPixel},
    {D3DTSS_MINFILTER, D3DTEXF_POINT, GroupPixel},
    {D3DTSS_MIPFILTER, D3DTEXF_NONE, GroupPixel},
    {D3DTSS_MIPMAPLODBIAS, Float(0.0f), GroupPixel},
    {D3DTSS_MAXMIPLEVEL, 0, GroupPixel},
    {D3DTSS_MAXANISOTROPY, 1, GroupPixel},
    {D3DTSS_BUMPENVLSCALE, Float(0.0f), GroupPixel},
    {D3DTSS_BUMPENVLOFFSET, Float(0.0f), GroupPixel},
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE, GroupBoth},
    {D3DTSS_ADDRESSW, D3DTADDRESS_WRAP, GroupPixel},
    {D3DTSS_COLORARG0, D3DTA_CURRENT, GroupPixel},
    {D3DTSS_ALPHAARG0, D3DTA_CURRENT, GroupPixel},
    {D3DTSS_RESULTARG, D3DTA_CURRENT, GroupPixel},
};

template <typename Info, size_t N>
const Info* Find(const Info (&table)[N], DWORD state) {
  for (const Info& info : table)
    if (static_cast<DWORD>(info.State) == state) return &info;
  return nullptr;
}

// Direct lookups built once from the tables: a state change is a bounds check and a load.
struct Lookup {
  // Slots start as null and stay null for numbers without a row; that null is how an unknown state
  // is reported.
  const RenderStateInfo* Render[RenderStateSlots] = {};
  const StageStateInfo* Stage[StageStateSlots] = {};
  // Relies on each listed state number being below its array's bound, since nothing is checked
  // here; a new row with a larger number needs a larger slot constant. If a number were listed
  // twice, the later row would win.
  Lookup() {
    // The loop variable must be a reference: the address kept is that of the table row, and a
    // copy's address would dangle after the iteration.
    for (const auto& info : RenderStates) Render[info.State] = &info;
    for (const auto& info : StageStates) Stage[info.State] = &info;
  }
};

const Lookup& Lookups() {
  // Built on the first call, with initialisation that C++ makes thread-safe, so it also works when
  // called during another file's static initialisation.
  static const Lookup lookup;
  return lookup;
}

}  // namespace

const RenderStateInfo* FindRenderState(DWORD state) {
  // The bound is tested before the array is read. DWORD is unsigned, so one comparison covers
  // every bad value: 256 or 0xFFFFFFFF gives null without a load, and an unlisted number below 256
  // gives null from its empty slot.
  return state < RenderStateSlots ? Lookups().Render[state] : nullptr;
}

const StageStateInfo* FindStageState(DWORD state) {
  // For example, 28 finds the RESULTARG row, 12 is a gap in the numbering and gives null from its
  // slot, and 32 fails the bound.
  return state < StageStateSlots ? Lookups().Stage[state] : nullptr;
}

// count is written unconditionally, so it must not be null. It receives the number of rows, not of
// slots: valid indices run from 0 to count - 1 and are unrelated to state numbers.
const RenderStateInfo* RenderStateTable(size_t* count) {
  *count = sizeof(RenderStates) / sizeof(RenderStates[0]);
  return RenderStates;
}

// One set of rows serves all stages, so filling a device's stages means going through the rows
// once per stage and asking StageStateDefault for each value.
const StageStateInfo* StageStateTable(size_t* count) {
  *count = sizeof(StageStates) / sizeof(StageStates[0]);
  return StageStates;
}

DWORD RenderStateDefault(const RenderStateInfo& info, bool autoDepthBuffer) {
  // Depth testing starts on only when the device has an automatic depth buffer, so the table's
  // D3DZB_FALSE is never returned from the row itself.
  if (info.State == D3DRS_ZENABLE) return autoDepthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
  return info.Default;
}

DWORD StageStateDefault(const StageStateInfo& info, DWORD stage) {
  // Stage 0 falls through to its row, MODULATE for colour and SELECTARG1 for alpha. Later stages
  // start disabled, so with default states only the first stage is live.
  if (stage > 0 && (info.State == D3DTSS_COLOROP || info.State == D3DTSS_ALPHAOP))
    return D3DTOP_DISABLE;
  // Each stage starts with the coordinate set of its own number, so stage 3 gets 3. The stage is
  // not range-checked here; the caller keeps it below StageCount.
  if (info.State == D3DTSS_TEXCOORDINDEX) return stage;
  return info.Default;
}

}  // namespace qm::d3d8
