// Device enumeration against a scripted Direct3D object: mode lists, sorting, the default mode,
// behaviour flags, depth formats, capacities, and the choice of the start-up device.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "framework/d3d_app.h"
#include "tests/framework/error_boxes.h"
#include "tests/framework/scripted_d3d.h"

namespace {

using qm::testing::Mode;
using qm::testing::ScriptedAdapter;
using qm::testing::ScriptedDirect3D;

// Runs device enumeration on an application whose Direct3D object is a script, then checks the
// adapter, device and mode records it leaves behind. A test fills d3d.Adapters, mostly from
// StandardAdapter with a few fields changed, and may swap the Accept predicate; both must happen
// before Enumerate(). Besides the records, the tests read three logs: the hook's calls, the
// script's depth queries and the message boxes. Table tests build a new application for each row,
// while d3d and boxes last for the whole test. The SortRecords tests call the sorting function
// directly, without the fixture.
struct CapsCall {
  DWORD Flags;
  D3DFORMAT Format;
};

// The application under test: the hook CheckDeviceCaps answers by a predicate and logs each call.
class EnumerationApp : public CD3DApplication {
 public:
  // Takes everything until a test replaces it. The caps let a predicate tell the hardware device
  // from the reference device by DeviceType.
  std::function<bool(const D3DCAPS8& caps, DWORD flags, D3DFORMAT format)> Accept =
      [](const D3DCAPS8&, DWORD, D3DFORMAT) { return true; };
  std::vector<CapsCall> CapsCalls;

  HRESULT CheckDeviceCaps(const D3DCAPS8* caps, DWORD flags, D3DFORMAT format) override {
    // Logged before the predicate runs, so refused candidates appear too; the behaviour flag test
    // needs them to see the whole order of the search.
    CapsCalls.push_back({flags, format});
    return Accept(*caps, flags, format) ? S_OK : E_FAIL;
  }
};

// A hardware and a reference device that both take every listed format and render windowed.
ScriptedAdapter StandardAdapter(std::vector<D3DDISPLAYMODE> modes) {
  ScriptedAdapter adapter;
  adapter.Modes = std::move(modes);
  const std::vector<D3DFORMAT> formats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                          D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8};
  adapter.Hal.DisplayFormats = formats;
  // Only the hardware device offers a pure device; both offer hardware transform and lighting.
  adapter.Hal.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
  adapter.Ref.DisplayFormats = formats;
  adapter.Ref.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  const std::vector<D3DFORMAT> depth = {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8,
                                        D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
  adapter.Hal.DepthFormats = depth;
  adapter.Ref.DepthFormats = depth;
  return adapter;
}

class Enumeration : public ::testing::Test {
 protected:
  void SetUp() override { boxes.Start(); }
  void TearDown() override {
    app->D3DObject = nullptr;  // the script is not reference counted by the application
    boxes.Stop();
  }

  // Sets the script pointer on every call because table tests replace the application between
  // rows. The adapters and the hook must be ready by now.
  HRESULT Enumerate() {
    app->D3DObject = &d3d;
    return app->EnumerateDevices();
  }

  // The adapter argument is a slot in the application's table, which differs from the Direct3D
  // ordinal once an adapter has been skipped. Neither index is checked.
  const DeviceRecord& Device(UINT adapter, UINT device) const { return app->Adapters[adapter].Devices[device]; }

  // Keeps the stored order, so comparing the result checks the sorting as well as the contents.
  std::vector<std::pair<UINT, UINT>> Sizes(const DeviceRecord& device) const {
    std::vector<std::pair<UINT, UINT>> sizes;
    for (UINT m = 0; m < device.ModeCount; ++m) sizes.push_back({device.Modes[m].Width, device.Modes[m].Height});
    return sizes;
  }

  qm::testing::ErrorBoxes boxes;
  ScriptedDirect3D d3d;
  // Declared after d3d, so the application, which points at d3d, is destroyed first.
  std::unique_ptr<EnumerationApp> app = std::make_unique<EnumerationApp>();
};

// ---- Modes ----------------------------------------------------------------------------------

TEST_F(Enumeration, SortsByFormatThenSizeAndChoosesTheSixteenBitDefault) {
  // Listed in the reverse of the expected order, so leaving the list unsorted would fail.
  d3d.Adapters = {StandardAdapter({Mode(800, 600, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_X8R8G8B8),
                                   Mode(640, 480, D3DFMT_R5G6B5)})};
  ASSERT_EQ(Enumerate(), S_OK);
  ASSERT_EQ(app->AdapterCount, 1u);
  const DeviceRecord& hal = Device(0, 0);
  ASSERT_EQ(hal.ModeCount, 3u);
  // The higher format value comes first: R5G6B5 is 23 and X8R8G8B8 is 22. Within one format the
  // smaller size leads.
  EXPECT_EQ(hal.Modes[0].Format, D3DFMT_R5G6B5);
  EXPECT_EQ(hal.Modes[0].Width, 640u);
  EXPECT_EQ(hal.Modes[1].Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(hal.Modes[1].Width, 640u);
  EXPECT_EQ(hal.Modes[2].Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(hal.Modes[2].Width, 800u);
  EXPECT_EQ(hal.CurrentMode, 0u);
  EXPECT_TRUE(boxes.Shown().empty());
}

struct DefaultModeCase {
  const char* Name;
  std::vector<D3DDISPLAYMODE> Modes;
  UINT Width, Height;
  D3DFORMAT Format;
};

// The default is searched in the sorted list, not in the order the adapter reports. In the first
// row 800x600 in 16 bits sorts to index 0 but has the wrong size, so the 32-bit 640x480 at index 1
// is taken. In the third row X1R5G5B5 (24) sorts ahead of R5G6B5 (23) and wins although it was
// listed second. In the last row X8R8G8B8 (22) and A8R8G8B8 (21) both fit at indexes 0 and 1, and
// the later one stays.
TEST_F(Enumeration, DefaultFullscreenMode) {
  const DefaultModeCase cases[] = {
      {"only 32-bit 640x480", {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_X8R8G8B8),
                               Mode(800, 600, D3DFMT_R5G6B5)},
       640, 480, D3DFMT_X8R8G8B8},
      {"no 640x480 takes mode 0", {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_X8R8G8B8)},
       800, 600, D3DFMT_X8R8G8B8},
      {"first 16-bit 640x480 wins", {Mode(640, 480, D3DFMT_R5G6B5), Mode(640, 480, D3DFMT_X1R5G5B5),
                                     Mode(640, 480, D3DFMT_X8R8G8B8)},
       640, 480, D3DFMT_X1R5G5B5},
      {"last 640x480 without 16-bit", {Mode(640, 480, D3DFMT_X8R8G8B8), Mode(640, 480, D3DFMT_A8R8G8B8),
                                       Mode(1280, 1024, D3DFMT_A8R8G8B8)},
       640, 480, D3DFMT_A8R8G8B8},
  };
  for (const DefaultModeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    app = std::make_unique<EnumerationApp>();
    d3d.Adapters = {StandardAdapter(c.Modes)};
    ASSERT_EQ(Enumerate(), S_OK);
    const DeviceRecord& hal = Device(0, 0);
    // Read through CurrentMode, because the index of the expected mode depends on the sort.
    const ModeRecord& mode = hal.Modes[hal.CurrentMode];
    EXPECT_EQ(mode.Width, c.Width);
    EXPECT_EQ(mode.Height, c.Height);
    EXPECT_EQ(mode.Format, c.Format);
  }
}

TEST_F(Enumeration, FoldsRefreshRatesAndSkipsSmallModes) {
  // The sizes sit on both sides of the limits: 639 wide and 399 high are just too small, 640x400
  // is just large enough. The 60 and 75 Hz entries differ in nothing but the rate and become one
  // mode.
  d3d.Adapters = {StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8, 60), Mode(640, 480, D3DFMT_X8R8G8B8, 75),
                                   Mode(320, 240, D3DFMT_X8R8G8B8), Mode(639, 480, D3DFMT_X8R8G8B8),
                                   Mode(640, 399, D3DFMT_X8R8G8B8), Mode(640, 400, D3DFMT_X8R8G8B8, 85)})};
  ASSERT_EQ(Enumerate(), S_OK);
  const DeviceRecord& hal = Device(0, 0);
  EXPECT_EQ(Sizes(hal), (std::vector<std::pair<UINT, UINT>>{{640, 400}, {640, 480}}));
}

TEST_F(Enumeration, AnAdapterWithOnlySmallModesTakesNoSlot) {
  ScriptedAdapter small = StandardAdapter({Mode(320, 200, D3DFMT_X8R8G8B8), Mode(512, 384, D3DFMT_R5G6B5)});
  small.Description = "small";
  ScriptedAdapter usable = StandardAdapter({Mode(800, 600, D3DFMT_X8R8G8B8)});
  usable.Description = "usable";
  // The skipped adapter goes first so that slot and ordinal differ: the usable one is ordinal 1
  // but lands in slot 0.
  d3d.Adapters = {small, usable};
  ASSERT_EQ(Enumerate(), S_OK);
  ASSERT_EQ(app->AdapterCount, 1u);
  EXPECT_STREQ(app->Adapters[0].Identifier.Description, "usable");
  EXPECT_EQ(Device(0, 0).Caps.AdapterOrdinal, 1u);  // the Direct3D number, not the slot
}

TEST_F(Enumeration, SurplusModesAndAdaptersAreIgnored) {
  std::vector<D3DDISPLAYMODE> many;
  // Widths 640 to 769 are all different and large enough, so nothing but the capacity can shorten
  // the list from 130 to 100.
  for (UINT w = 0; w < 130; ++w) many.push_back(Mode(640 + w, 480, D3DFMT_X8R8G8B8));
  d3d.Adapters.assign(12, StandardAdapter(many));
  ASSERT_EQ(Enumerate(), S_OK);
  EXPECT_EQ(app->AdapterCount, MaxAdapters);
  EXPECT_EQ(Device(0, 0).ModeCount, 100u);  // the working list's capacity
  // The reference device of the tenth slot is cut at the same length, which shows that the limit
  // applies to each device's list and is not used up by earlier ones.
  EXPECT_EQ(Device(9, 1).ModeCount, 100u);
}

TEST(SortRecords, MatchesAFullSortForManyLists) {
  // The fixed seed lets a failing round be repeated.
  std::mt19937 random(7);
  const D3DFORMAT formats[] = {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                               D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
  for (int round = 0; round < 200; ++round) {
    std::vector<D3DDISPLAYMODE> modes;
    // Between 0 and 39 draws, so empty and very short lists occur as well.
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      // The grid has only 8 x 6 x 6 = 288 different modes, so lists often hold entries that share
      // a format or a width and the later sort keys get used.
      D3DDISPLAYMODE mode = Mode(640 + 32 * (random() % 8), 400 + 40 * (random() % 6), formats[random() % 6], 0);
      // Modes that compare equal are left out, so each list has exactly one sorted order.
      const bool known = std::any_of(modes.begin(), modes.end(),
                                     [&](const D3DDISPLAYMODE& m) { return CompareModes(&m, &mode) == 0; });
      if (!known) modes.push_back(mode);
    }
    std::vector<D3DDISPLAYMODE> expected = modes;
    // Uses the same comparison as the call under test, so a mismatch points to the sorting and not
    // to CompareModes.
    std::sort(expected.begin(), expected.end(),
              [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return CompareModes(&a, &b) < 0; });
    SortRecords(modes.data(), static_cast<UINT>(modes.size()), sizeof(D3DDISPLAYMODE), CompareModes);
    for (size_t i = 0; i < modes.size(); ++i) {
      ASSERT_EQ(CompareModes(&modes[i], &expected[i]), 0) << "round " << round << " index " << i;
    }
  }
}

TEST(SortRecords, LeavesZeroOrOneRecordAlone) {
  D3DDISPLAYMODE one = Mode(800, 600, D3DFMT_R5G6B5);
  SortRecords(&one, 1, sizeof one, CompareModes);
  EXPECT_EQ(one.Width, 800u);
  // With a count of zero the pointer must not be touched; returning at all is the check.
  SortRecords(nullptr, 0, sizeof one, CompareModes);
}

// ---- Behaviour flags ------------------------------------------------------------------------

struct BehaviorCase {
  const char* Name;
  DWORD DevCaps;
  // Flag combinations the hook refuses; it accepts any other.
  std::vector<DWORD> Rejected;
  DWORD Expected;
  // The full list of flags the hook must see, in order, ending with the accepted one.
  std::vector<DWORD> Asked;
};

TEST_F(Enumeration, BehaviourFlagsTakeTheFirstCandidateTheHookAccepts) {
  const DWORD tnl = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  // The candidates go from pure (0x50) through hardware (0x40) and mixed (0x80) to software
  // (0x20). With 0x50 and 0x40 refused, the hook sees 0x50, 0x40, 0x80 and the mode stores 0x80.
  // Without the pure capability the search starts at 0x40. Without transform and lighting the pure
  // capability counts for nothing, and 0x20 is the only candidate.
  const BehaviorCase cases[] = {
      {"pure device", tnl | D3DDEVCAPS_PUREDEVICE, {}, 0x50, {0x50}},
      {"pure rejected", tnl | D3DDEVCAPS_PUREDEVICE, {0x50}, 0x40, {0x50, 0x40}},
      {"hardware without pure", tnl, {}, 0x40, {0x40}},
      {"mixed", tnl | D3DDEVCAPS_PUREDEVICE, {0x50, 0x40}, 0x80, {0x50, 0x40, 0x80}},
      {"software", tnl, {0x40, 0x80}, 0x20, {0x40, 0x80, 0x20}},
      {"no transform and lighting", D3DDEVCAPS_PUREDEVICE, {}, 0x20, {0x20}},
  };
  for (const BehaviorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    app = std::make_unique<EnumerationApp>();
    ScriptedAdapter adapter = StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8)});
    // One display format and no reference device keep the hook's log down to a single search;
    // another device or format would add its own calls.
    adapter.Hal.DisplayFormats = {D3DFMT_X8R8G8B8};
    adapter.Hal.DevCaps = c.DevCaps;
    adapter.Ref.Exists = false;
    d3d.Adapters = {adapter};
    std::vector<DWORD> rejected = c.Rejected;
    app->Accept = [rejected](const D3DCAPS8&, DWORD flags, D3DFORMAT) {
      return std::find(rejected.begin(), rejected.end(), flags) == rejected.end();
    };
    ASSERT_EQ(Enumerate(), S_OK);
    EXPECT_EQ(Device(0, 0).Modes[0].BehaviorFlags, c.Expected);
    std::vector<DWORD> asked;
    for (const CapsCall& call : app->CapsCalls) asked.push_back(call.Flags);
    // Compares the number of calls too, so asking on after an accepted candidate fails the test.
    EXPECT_EQ(asked, c.Asked);
  }
}

TEST_F(Enumeration, AFormatEveryCandidateRejectsHasNoModes) {
  d3d.Adapters = {StandardAdapter({Mode(640, 480, D3DFMT_R5G6B5), Mode(640, 480, D3DFMT_X8R8G8B8)})};
  // Refuses the 16-bit format for both devices and for every behaviour. Its mode disappears from
  // the list, yet the enumeration still succeeds with the 32-bit one.
  app->Accept = [](const D3DCAPS8&, DWORD, D3DFORMAT format) { return format != D3DFMT_R5G6B5; };
  ASSERT_EQ(Enumerate(), S_OK);
  const DeviceRecord& hal = Device(0, 0);
  ASSERT_EQ(hal.ModeCount, 1u);
  EXPECT_EQ(hal.Modes[0].Format, D3DFMT_X8R8G8B8);
}

// ---- Depth formats --------------------------------------------------------------------------

struct DepthCase {
  const char* Name;
  DWORD MinDepth, MinStencil;
  std::vector<D3DFORMAT> Available;
  // Formats that are available but do not go with the render target; the search must move on past
  // them.
  std::vector<D3DFORMAT> Unmatched;
  std::vector<D3DFORMAT> Considered;  // asked in this order, up to the first taken
  D3DFORMAT Chosen;                   // D3DFMT_UNKNOWN: the format is not accepted
  // The default lets most rows leave it out; it differs only where the reference device fails as
  // well.
  HRESULT Result = S_OK;
};

TEST_F(Enumeration, DepthFormatsByMinimumDepthAndStencilBits) {
  const std::vector<D3DFORMAT> all = {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8,
                                      D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
  // Formats that miss a minimum are skipped without a query. One stencil bit rules out D16, D24X8
  // and D32, so D15S1, D24S8 and D24X4S4 are asked. For 25 depth bits only D32 is deep enough, and
  // as it has no stencil, adding a stencil bit leaves nothing to ask.
  const DepthCase cases[] = {
      {"defaults take D16", 16, 0, all, {}, {D3DFMT_D16}, D3DFMT_D16},
      {"no D16", 16, 0, {D3DFMT_D24X8, D3DFMT_D32}, {}, {D3DFMT_D16, D3DFMT_D24X8}, D3DFMT_D24X8},
      {"D16 does not match", 16, 0, all, {D3DFMT_D16}, {D3DFMT_D16, D3DFMT_D24X8}, D3DFMT_D24X8},
      {"one stencil bit", 0, 1, {D3DFMT_D24X4S4}, {},
       {D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D24X4S4}, D3DFMT_D24X4S4},
      {"25 depth bits", 25, 0, all, {}, {D3DFMT_D32}, D3DFMT_D32},
      {"25 depth bits with stencil", 25, 1, all, {}, {}, D3DFMT_UNKNOWN, AppErrNoUsableDevice},
      {"eight stencil bits", 24, 8, all, {}, {D3DFMT_D24S8}, D3DFMT_D24S8},
      {"nothing available", 16, 0, {}, {}, {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32},
       D3DFMT_UNKNOWN},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.Name);
    app = std::make_unique<EnumerationApp>();
    // Without this setting no depth format is queried at all, and the two minimums would have no
    // effect.
    app->UseDepthBuffer = StoredTrue;
    app->MinDepthBits = c.MinDepth;
    app->MinStencilBits = c.MinStencil;
    ScriptedAdapter adapter = StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8)});
    adapter.Hal.DisplayFormats = {D3DFMT_X8R8G8B8};
    adapter.Hal.DepthFormats = c.Available;
    adapter.Hal.UnmatchedDepth = c.Unmatched;
    // The reference device offers all six formats in every row, so only the minimums can rule it
    // out. That is why the row with nothing available still succeeds while 25 bits with stencil
    // fails.
    adapter.Ref.DepthFormats = all;
    d3d.Adapters = {adapter};
    // The script outlives the row, so its log would otherwise carry over the previous queries.
    d3d.DepthQueries.clear();
    boxes.Clear();
    ASSERT_EQ(Enumerate(), c.Result);

    std::vector<D3DFORMAT> considered;
    for (const qm::testing::DepthQuery& query : d3d.DepthQueries) {
      // The reference device is searched too; only the hardware queries belong to the expected
      // list.
      if (query.Type != D3DDEVTYPE_HAL) continue;
      EXPECT_EQ(query.Target, D3DFMT_X8R8G8B8);
      considered.push_back(query.Depth);
    }
    EXPECT_EQ(considered, c.Considered);
    if (c.Result != S_OK) {
      EXPECT_EQ(app->AdapterCount, 0u);
    } else if (c.Chosen == D3DFMT_UNKNOWN) {
      // The hardware device has no usable format: the reference device starts instead.
      EXPECT_EQ(app->Adapters[0].Devices[app->Adapters[0].CurrentDevice].DeviceType, D3DDEVTYPE_REF);
    } else {
      EXPECT_EQ(Device(0, 0).DeviceType, D3DDEVTYPE_HAL);
      EXPECT_EQ(Device(0, 0).Modes[0].DepthStencilFormat, c.Chosen);
    }
  }
}

TEST_F(Enumeration, WithoutADepthBufferNoDepthFormatIsAsked) {
  d3d.Adapters = {StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_R5G6B5)})};
  ASSERT_EQ(Enumerate(), S_OK);
  EXPECT_TRUE(d3d.DepthQueries.empty());
  // Checks both devices, since each fills its own mode records.
  for (UINT d = 0; d < app->Adapters[0].DeviceCount; ++d) {
    for (UINT m = 0; m < Device(0, d).ModeCount; ++m) EXPECT_EQ(Device(0, d).Modes[m].DepthStencilFormat, D3DFMT_UNKNOWN);
  }
}

// ---- The start-up device and its warnings ---------------------------------------------------

TEST_F(Enumeration, TheHardwareDeviceStartsWindowedWithoutAWarning) {
  d3d.Adapters = {StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8)})};
  ASSERT_EQ(Enumerate(), S_OK);
  EXPECT_EQ(app->AdapterCount, 1u);
  EXPECT_EQ(app->Adapters[0].DeviceCount, 2u);
  EXPECT_EQ(app->CurrentAdapter, 0u);
  // Index 0 is the hardware device and index 1 the reference device when both are accepted.
  EXPECT_EQ(app->Adapters[0].CurrentDevice, 0u);
  EXPECT_STREQ(Device(0, 0).Description, "HAL");
  EXPECT_STREQ(Device(0, 1).Description, "REF");
  EXPECT_EQ(Device(0, 0).Windowed, StoredTrue);
  EXPECT_EQ(Device(0, 0).CanDoWindowed, StoredTrue);
  EXPECT_EQ(Device(0, 0).WindowedMultiSample, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(app->IsWindowed, StoredTrue);
  EXPECT_TRUE(boxes.Shown().empty());
}

struct WarningCase {
  const char* Name;
  // Changes the adapter or the application before the enumeration, so that the hardware device is
  // passed over for one particular reason.
  std::function<void(ScriptedAdapter&, EnumerationApp&)> Script;
  HRESULT Code;
};

TEST_F(Enumeration, EachReferenceWarningCode) {
  const WarningCase cases[] = {
      {"no hardware device",
       [](ScriptedAdapter& a, EnumerationApp&) { a.Hal.DisplayFormats.clear(); },
       AppErrNoAcceleratedDevice},
      {"hook rejects the hardware device",
       [](ScriptedAdapter&, EnumerationApp& app) {
         // Refuses the hardware device for every format, so it ends up with no modes.
         app.Accept = [](const D3DCAPS8& caps, DWORD, D3DFORMAT) { return caps.DeviceType != D3DDEVTYPE_HAL; };
       },
       AppErrAcceleratorLacksFeatures},
      {"hardware cannot render windowed",
       [](ScriptedAdapter& a, EnumerationApp&) { a.Hal.Caps2 = 0; },
       AppErrAcceleratorNoWindow},
      {"hardware lacks the desktop format",
       [](ScriptedAdapter& a, EnumerationApp&) { a.Hal.DisplayFormats = {D3DFMT_R5G6B5}; },
       AppErrAcceleratorNoDesktopMode},
      {"hook rejects the desktop format on hardware",
       [](ScriptedAdapter&, EnumerationApp& app) {
         // Refuses only the desktop format, so the hardware device keeps its 16-bit mode and a
         // different warning is due.
         app.Accept = [](const D3DCAPS8& caps, DWORD, D3DFORMAT format) {
           return caps.DeviceType != D3DDEVTYPE_HAL || format != D3DFMT_X8R8G8B8;
         };
       },
       AppErrAcceleratorLacksFeaturesInMode},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.Name);
    app = std::make_unique<EnumerationApp>();
    // The 16-bit mode gives the hardware device something usable when the 32-bit format is
    // refused. Without it, the rows about the desktop format could not be told from those about
    // the whole device.
    ScriptedAdapter adapter = StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_R5G6B5)});
    c.Script(adapter, *app);
    d3d.Adapters = {adapter};
    boxes.Clear();
    // Falling back to the reference device is a success; the reason is seen only in the box.
    ASSERT_EQ(Enumerate(), S_OK);
    const AdapterRecord& first = app->Adapters[0];
    EXPECT_EQ(first.Devices[first.CurrentDevice].DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(app->IsWindowed, StoredTrue);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, qm::testing::ExpectedErrorText(c.Code, SeveritySwitchedToReference));
    EXPECT_EQ(boxes.Shown()[0].Icon, static_cast<UINT>(MB_ICONWARNING));
  }
}

TEST_F(Enumeration, AnEarlierWindowedReferenceDeviceBeatsALaterHardwareDevice) {
  ScriptedAdapter first = StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8)});
  // Takes away windowed rendering from the first hardware device only, leaving its reference
  // device as the earliest windowed choice.
  first.Hal.Caps2 = 0;
  ScriptedAdapter second = StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8)});
  d3d.Adapters = {first, second};
  ASSERT_EQ(Enumerate(), S_OK);
  EXPECT_EQ(app->CurrentAdapter, 0u);
  EXPECT_EQ(Device(0, app->Adapters[0].CurrentDevice).DeviceType, D3DDEVTYPE_REF);
  EXPECT_EQ(Device(1, 0).Windowed, StoredTrue);  // usable, but not preferred
  ASSERT_EQ(boxes.Shown().size(), 1u);
  // With one adapter the same lack gives AppErrAcceleratorNoWindow; here the second adapter's
  // hardware device does render windowed, and the code is another one.
  EXPECT_EQ(boxes.Shown()[0].Text, qm::testing::ExpectedErrorText(AppErrAcceleratorLacksFeaturesInMode,
                                                                  SeveritySwitchedToReference));
}

TEST_F(Enumeration, FailuresWithoutAUsableOrWindowedDevice) {
  ScriptedAdapter none = StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8)});
  none.Hal.DisplayFormats.clear();
  none.Ref.DisplayFormats.clear();
  d3d.Adapters = {none};
  // Neither device takes a display format, so the adapter gets no slot.
  EXPECT_EQ(Enumerate(), AppErrNoUsableDevice);
  EXPECT_EQ(app->AdapterCount, 0u);

  app = std::make_unique<EnumerationApp>();
  ScriptedAdapter fullscreenOnly = StandardAdapter({Mode(640, 480, D3DFMT_X8R8G8B8)});
  fullscreenOnly.Hal.Caps2 = 0;
  fullscreenOnly.Ref.Caps2 = 0;
  d3d.Adapters = {fullscreenOnly};
  // Here the devices are usable, but only in fullscreen. The table stays filled and an adapter is
  // selected, although the call returns an error.
  EXPECT_EQ(Enumerate(), AppErrDesktopModeUnusable);
  EXPECT_EQ(app->CurrentAdapter, 0u);
  EXPECT_EQ(app->IsWindowed, FALSE);
  // Covers both failures: the enumeration hands back the code and shows no box for it.
  EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
