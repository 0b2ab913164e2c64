// The device dialog through the modal responder: the real dialog procedure and controls, the
// lists it fills from the tables, the buttons that rebuild the multisample list, and what OK
// does with an unchanged and with a changed choice.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/d3d_res.h"
#include "tests/framework/framework_fixture.h"

namespace {


// Copies the entries out as strings, because the controls exist only while the dialog is open. The
// count is signed, so the error value -1 gives an empty list.
std::vector<std::string> ComboTexts(HWND combo) {
  std::vector<std::string> texts;
  const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[128] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.push_back(text);
  }
  return texts;
}

// CB_GETCURSEL answers -1 when nothing is selected, which becomes an empty string here.
std::string Selected(HWND combo) {
  const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (index < 0) return "";
  char text[128] = {};
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// Builds the text expected for a mode independently of the dialog. The 24-bit format counts as 32,
// and a format not named here counts as 16, so 640 by 480 in R5G6B5 gives "640 x 480 x 16".
std::string ComboTextOfMode(const ModeRecord& mode) {
  const bool wide = mode.Format == D3DFMT_X8R8G8B8 || mode.Format == D3DFMT_A8R8G8B8 || mode.Format == D3DFMT_R8G8B8;
  return std::to_string(mode.Width) + " x " + std::to_string(mode.Height) + " x " + (wide ? "32" : "16");
}

bool Checked(HWND dialog, int id) {
  return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The real Direct3D object, except that the multisample answers are scripted and recorded.
class MultisampleScript : public IDirect3D8 {
 public:
  // One multisample question as the dialog put it. Adapter and device type are not kept.
  struct Query {
    D3DFORMAT Format;
    BOOL Windowed;
    int Type;
  };
  // Takes no reference of its own, so the real object must outlive its use through this one.
  explicit MultisampleScript(IDirect3D8* real) : real_(real) {}
  // By default only type 0, no multisampling, is supported, so the dialog's list holds the single
  // entry "none". A test replaces this function before it opens the dialog.
  std::function<bool(D3DFORMAT, BOOL, int)> Supports = [](D3DFORMAT, BOOL, int type) { return type == 0; };
  std::vector<Query> Queries;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override { return real_->QueryInterface(id, object); }
  // The reference count belongs to the real object. Release therefore never deletes this wrapper,
  // whose lifetime is held by the fixture's unique_ptr.
  ULONG STDMETHODCALLTYPE AddRef() override { return real_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return real_->Release(); }
  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* f) override { return real_->RegisterSoftwareDevice(f); }
  UINT STDMETHODCALLTYPE GetAdapterCount() override { return real_->GetAdapterCount(); }
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER8* i) override {
    return real_->GetAdapterIdentifier(a, f, i);
  }
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT a) override { return real_->GetAdapterModeCount(a); }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT a, UINT m, D3DDISPLAYMODE* d) override {
    return real_->EnumAdapterModes(a, m, d);
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* d) override {
    return real_->GetAdapterDisplayMode(a, d);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT d, D3DFORMAT b, BOOL w) override {
    return real_->CheckDeviceType(a, t, d, b, w);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT f, DWORD u, D3DRESOURCETYPE r,
                                              D3DFORMAT c) override {
    return real_->CheckDeviceFormat(a, t, f, u, r, c);
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT format, BOOL windowed,
                                                       D3DMULTISAMPLE_TYPE type) override {
    // Recorded before the answer is worked out, so refused types appear in Queries as well as
    // supported ones.
    Queries.push_back({format, windowed, static_cast<int>(type)});
    return Supports(format, windowed, static_cast<int>(type)) ? S_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT a, D3DDEVTYPE t, D3DFORMAT f, D3DFORMAT r,
                                                   D3DFORMAT d) override {
    return real_->CheckDepthStencilMatch(a, t, f, r, d);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS8* c) override { return real_->GetDeviceCaps(a, t, c); }
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT a) override { return real_->GetAdapterMonitor(a); }
  // The device comes from the real object, so a re-creation started by the dialog makes a real
  // device even while the script is in place.
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT a, D3DDEVTYPE t, HWND w, DWORD f, D3DPRESENT_PARAMETERS* p,
                                         IDirect3DDevice8** d) override {
    return real_->CreateDevice(a, t, w, f, p, d);
  }

 private:
  IDirect3D8* real_;
};

class DeviceDialogTest : public qm::testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The application starts on the real object, and the script takes its place only afterwards.
    // The multisample questions recorded are thus the ones asked after start-up.
    ASSERT_EQ(Start(), S_OK);
    real = app->D3DObject;
    script = std::make_unique<MultisampleScript>(real);
    app->D3DObject = script.get();
    // Drops what start-up logged, so a test sees only what its own actions cause.
    app->Log.clear();
  }
  void TearDown() override {
    // The application gets its real object back before the base fixture takes it down, so the
    // clean-up does not go through the script. The check covers a setup that failed before there
    // was an application.
    if (app) app->D3DObject = real;
    FrameworkTest::TearDown();
  }

  // Opens the dialog by the command and lets the test drive it; answers what the dialog returned.
  INT_PTR OpenDialog(std::function<void(HWND)> drive) {
    // The drive function has to be in place before the command is sent, because it runs while the
    // dialog is open.
    Respond(std::move(drive));
    // Clearing the log makes the first dialog record found below belong to this opening.
    qm::seams::ClearModalLog();
    Command(CommandChangeDevice);
    for (const qm::seams::ModalRecord& record : qm::seams::ModalLog()) {
      if (record.Kind == qm::seams::ModalKind::Dialog) return record.Answer;
    }
    // No dialog was recorded. The value differs from both IDOK and IDCANCEL, so a test that
    // expects either one fails.
    return -1;
  }

  // The application's own object, kept here so that TearDown can put it back.
  IDirect3D8* real = nullptr;
  std::unique_ptr<MultisampleScript> script;
};

TEST_F(DeviceDialogTest, ShowsTheCurrentChoiceAndOkWithoutAChangeActsAsCancel) {
  std::vector<std::string> adapters, devices, modes, samples;
  // Each flag starts as the opposite of what is expected, so the test fails if the drive function
  // never runs.
  bool windowed = false, fullscreen = true, modeListEnabled = true, samplesEnabled = true;
  std::string caption;
  const INT_PTR answer = OpenDialog([&](HWND dialog) {
    adapters = ComboTexts(GetDlgItem(dialog, ControlAdapterList));
    devices = ComboTexts(GetDlgItem(dialog, ControlDeviceList));
    modes = ComboTexts(GetDlgItem(dialog, ControlModeList));
    samples = ComboTexts(GetDlgItem(dialog, ControlMultisampleList));
    windowed = Checked(dialog, ControlWindowedButton);
    fullscreen = Checked(dialog, ControlFullscreenButton);
    modeListEnabled = IsWindowEnabled(GetDlgItem(dialog, ControlModeList));
    samplesEnabled = IsWindowEnabled(GetDlgItem(dialog, ControlMultisampleList));
    qm::seams::ClickButton(GetDlgItem(dialog, IDOK));
  });
  // The click was on OK, but with nothing changed the dialog ends as if cancelled and the device
  // is left alone.
  EXPECT_EQ(answer, IDCANCEL);
  ASSERT_EQ(adapters.size(), app->AdapterCount);
  EXPECT_EQ(adapters[0], app->Adapters[0].Identifier.Description);
  EXPECT_EQ(devices, (std::vector<std::string>{"HAL", "REF"}));
  // The mode list is filled even though it is disabled in windowed mode.
  EXPECT_EQ(modes.size(), app->CurrentDeviceRecord().ModeCount);
  EXPECT_EQ(samples, std::vector<std::string>{"none"});
  EXPECT_TRUE(windowed);
  EXPECT_FALSE(fullscreen);
  EXPECT_FALSE(modeListEnabled);
  EXPECT_FALSE(samplesEnabled);  // only "none"
  EXPECT_TRUE(app->DeviceHooks().empty());  // no re-creation
  // Back at zero, so each pause made for the dialog has been matched by a resume.
  EXPECT_EQ(CD3DApplication::PauseCount, 0);
  EXPECT_TRUE(app->IsReady);
}

TEST_F(DeviceDialogTest, ModeEntriesShowTheirBitDepth) {
  DeviceRecord& device = app->CurrentDeviceRecord();
  const D3DFORMAT formats[] = {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_A8R8G8B8};
  device.ModeCount = 5;
  // The behaviour flags are taken from the first mode. In the first round that entry is read
  // before it is overwritten, so the flags carry through to all five.
  for (UINT m = 0; m < 5; ++m) device.Modes[m] = {640, 480, formats[m], device.Modes[0].BehaviorFlags, D3DFMT_UNKNOWN};
  // The table has just been replaced, so the selection is set to an index that surely exists in
  // it.
  device.CurrentMode = 0;
  std::vector<std::string> modes;
  OpenDialog([&](HWND dialog) { modes = ComboTexts(GetDlgItem(dialog, ControlModeList)); });
  // The depth shown is the size class and not the exact bit count: the 15-bit format appears as 16
  // and the 24-bit format as 32.
  EXPECT_EQ(modes, (std::vector<std::string>{"640 x 480 x 16", "640 x 480 x 16", "640 x 480 x 32",
                                             "640 x 480 x 32", "640 x 480 x 32"}));
}

TEST_F(DeviceDialogTest, AnotherAdapterBringsItsRememberedChoices) {
  // A second adapter entry that remembers the reference device, fullscreen, in its third mode.
  app->Adapters[1] = app->Adapters[0];
  std::snprintf(app->Adapters[1].Identifier.Description, sizeof app->Adapters[1].Identifier.Description,
                "Second screen");
  // The copied adapter has the same devices and modes as the first, so only the remembered choices
  // set here can explain a difference in the dialog.
  app->Adapters[1].CurrentDevice = 1;
  DeviceRecord& reference = app->Adapters[1].Devices[1];
  // Index 2 is used below, so the device needs at least three modes.
  ASSERT_GE(reference.ModeCount, 3u);
  reference.CurrentMode = 2;
  reference.Windowed = FALSE;
  // Brings the second entry into the range that the dialog lists.
  app->AdapterCount = 2;

  std::string device, mode;
  bool fullscreen = false, modeListEnabled = false;
  OpenDialog([&](HWND dialog) {
    // Choosing the adapter is the only step taken. The device, the mode and the fullscreen button
    // have to follow from its record.
    qm::seams::ChooseComboItem(GetDlgItem(dialog, ControlAdapterList), 1);
    device = Selected(GetDlgItem(dialog, ControlDeviceList));
    mode = Selected(GetDlgItem(dialog, ControlModeList));
    fullscreen = Checked(dialog, ControlFullscreenButton);
    modeListEnabled = IsWindowEnabled(GetDlgItem(dialog, ControlModeList));
    qm::seams::ClickButton(GetDlgItem(dialog, IDCANCEL));
  });
  EXPECT_EQ(device, "REF");
  EXPECT_EQ(mode, ComboTextOfMode(reference.Modes[2]));
  EXPECT_TRUE(fullscreen);
  EXPECT_TRUE(modeListEnabled);
  EXPECT_EQ(app->CurrentAdapter, 0u);  // cancelled: the tables keep their choice
}

TEST_F(DeviceDialogTest, TheButtonsRebuildTheMultisampleListForTheirFormat) {
  DeviceRecord& device = app->CurrentDeviceRecord();
  // In a window the back buffer uses the desktop's format, while fullscreen uses that of the
  // chosen mode. The queries after each click must carry the matching one.
  const D3DFORMAT desktop = app->CurrentAdapterRecord().DesktopMode.Format;
  const D3DFORMAT modeFormat = device.Modes[device.CurrentMode].Format;
  // Windowed: 2 samples; fullscreen: 2 and 4 samples.
  script->Supports = [](D3DFORMAT, BOOL windowed, int type) { return type == 0 || type == 2 || (!windowed && type == 4); };
  std::vector<std::string> windowedList, fullscreenList, backList;
  bool modeListAfterFullscreen = false, modeListAfterWindowed = true, samplesEnabled = false;
  size_t fullscreenQueries = 0;
  OpenDialog([&](HWND dialog) {
    windowedList = ComboTexts(GetDlgItem(dialog, ControlMultisampleList));
    samplesEnabled = IsWindowEnabled(GetDlgItem(dialog, ControlMultisampleList));
    // Drops the questions asked while the dialog opened, so the ones left come from the click
    // alone.
    script->Queries.clear();
    qm::seams::ClickButton(GetDlgItem(dialog, ControlFullscreenButton));
    // Kept in a variable because the list is cleared again before the second click.
    fullscreenQueries = script->Queries.size();
    for (const MultisampleScript::Query& q : script->Queries) {
      EXPECT_EQ(q.Format, modeFormat);
      EXPECT_FALSE(q.Windowed);
    }
    fullscreenList = ComboTexts(GetDlgItem(dialog, ControlMultisampleList));
    modeListAfterFullscreen = IsWindowEnabled(GetDlgItem(dialog, ControlModeList));
    script->Queries.clear();
    qm::seams::ClickButton(GetDlgItem(dialog, ControlWindowedButton));
    for (const MultisampleScript::Query& q : script->Queries) {
      EXPECT_EQ(q.Format, desktop);
      EXPECT_TRUE(q.Windowed);
    }
    backList = ComboTexts(GetDlgItem(dialog, ControlMultisampleList));
    modeListAfterWindowed = IsWindowEnabled(GetDlgItem(dialog, ControlModeList));
    qm::seams::ClickButton(GetDlgItem(dialog, IDCANCEL));
  });
  // Type 4 is refused in a window, so it is missing here and appears only in the fullscreen list.
  EXPECT_EQ(windowedList, (std::vector<std::string>{"none", "2 samples"}));
  EXPECT_TRUE(samplesEnabled);
  EXPECT_EQ(fullscreenQueries, 16u);  // types 0 and 2 to 16
  EXPECT_EQ(fullscreenList, (std::vector<std::string>{"none", "2 samples", "4 samples"}));
  EXPECT_TRUE(modeListAfterFullscreen);
  // Going back to windowed has to remove the fullscreen-only entry again, not just add entries.
  EXPECT_EQ(backList, windowedList);
  EXPECT_FALSE(modeListAfterWindowed);
}

TEST_F(DeviceDialogTest, AnUnsupportedRememberedMultisampleTypeBecomesNone) {
  // Type 4 is remembered for windowed use, but the script below accepts only 0 and 2, so the
  // dialog cannot offer it.
  app->CurrentDeviceRecord().WindowedMultiSample = static_cast<D3DMULTISAMPLE_TYPE>(4);
  script->Supports = [](D3DFORMAT, BOOL, int type) { return type == 0 || type == 2; };
  std::string selected;
  const INT_PTR answer = OpenDialog([&](HWND dialog) {
    selected = Selected(GetDlgItem(dialog, ControlMultisampleList));
    qm::seams::ClickButton(GetDlgItem(dialog, IDOK));
  });
  EXPECT_EQ(selected, "none");
  // The choice changed from 4 to none: OK applies it and re-creates the device.
  EXPECT_EQ(answer, IDOK);
  // The fallback is also stored in the device record, so the type that was refused is not kept as
  // the remembered choice.
  EXPECT_EQ(app->CurrentDeviceRecord().WindowedMultiSample, D3DMULTISAMPLE_NONE);
  EXPECT_EQ(app->DeviceHooks(), (std::vector<std::string>{"ReleaseResetResources", "DestroyDeviceResources",
                                                          "CreateDeviceResources", "CreateResetResources"}));
}

TEST_F(DeviceDialogTest, ADeviceThatCannotRenderWindowedDisablesTheWindowedButton) {
  // Only the second device, the reference one, loses windowed mode; the first keeps it. The button
  // must therefore follow the device selected in the list.
  app->Adapters[0].Devices[1].CanDoWindowed = FALSE;
  bool halEnabled = false, refEnabled = true;
  OpenDialog([&](HWND dialog) {
    halEnabled = IsWindowEnabled(GetDlgItem(dialog, ControlWindowedButton));
    qm::seams::ChooseComboItem(GetDlgItem(dialog, ControlDeviceList), 1);
    refEnabled = IsWindowEnabled(GetDlgItem(dialog, ControlWindowedButton));
    qm::seams::ClickButton(GetDlgItem(dialog, IDCANCEL));
  });
  EXPECT_TRUE(halEnabled);
  EXPECT_FALSE(refEnabled);
}

TEST_F(DeviceDialogTest, AChangedChoiceRecreatesTheDeviceWithTheHooksInPairs) {
  const INT_PTR answer = OpenDialog([&](HWND dialog) {
    qm::seams::ChooseComboItem(GetDlgItem(dialog, ControlDeviceList), 1);  // REF
    qm::seams::ClickButton(GetDlgItem(dialog, IDOK));
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(app->Adapters[0].CurrentDevice, 1u);
  EXPECT_EQ(app->CurrentDeviceRecord().DeviceType, D3DDEVTYPE_REF);
  // The statistics text starts with the device type, so it shows that the text was renewed for the
  // new device.
  EXPECT_EQ(std::string(app->DeviceStatsText).substr(0, 3), "REF");
  EXPECT_TRUE(app->IsWindowed);
  EXPECT_TRUE(app->IsReady);
  EXPECT_EQ(CD3DApplication::PauseCount, 0);
  // The order is nested: reset-time resources are released before the device's own and created
  // after them.
  EXPECT_EQ(app->DeviceHooks(), (std::vector<std::string>{"ReleaseResetResources", "DestroyDeviceResources",
                                                          "CreateDeviceResources", "CreateResetResources"}));
}

TEST_F(DeviceDialogTest, OpeningWhileFullscreenSwitchesToAWindowFirst) {
  // The toggle must have worked, or the dialog would open from a window and the test would prove
  // nothing.
  ASSERT_EQ(Command(CommandToggleFullscreen), 0);
  ASSERT_FALSE(app->IsWindowed);
  bool windowedWhileOpen = false;
  const INT_PTR answer = OpenDialog([&](HWND dialog) {
    // Read while the dialog is open, since the state after closing would not show when the switch
    // took place.
    windowedWhileOpen = app->IsWindowed && Checked(dialog, ControlWindowedButton);
    qm::seams::ClickButton(GetDlgItem(dialog, IDCANCEL));
  });
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_TRUE(windowedWhileOpen);
  // Cancelling does not go back to fullscreen: the switch made for opening the dialog stays, and
  // the window has its menu.
  EXPECT_TRUE(app->IsWindowed);
  EXPECT_NE(GetMenu(app->MainWindow), nullptr);
}

TEST_F(DeviceDialogTest, AStoppedSceneGetsOneStepAfterTheNewDevice) {
  // The scene is running after start-up, so this command stops it.
  Command(CommandGoStop);
  OpenDialog([&](HWND dialog) {
    qm::seams::ChooseComboItem(GetDlgItem(dialog, ControlDeviceList), 1);
    qm::seams::ClickButton(GetDlgItem(dialog, IDOK));
  });
  // The new device has drawn nothing yet, so one step is left pending for the stopped scene. It
  // must not set the scene running again, which the next check covers.
  EXPECT_TRUE(app->SingleStepPending);
  EXPECT_FALSE(app->IsFrameMoving);
}

}  // namespace
