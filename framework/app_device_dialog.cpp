// The device selection dialog (resource 144): adapter, device type, windowed or fullscreen mode
// and multisample type among the enumerated entries; a confirmed change re-creates the device.
#include "framework/d3d_app.h"

#include <cstdio>

#include "framework/d3d_res.h"
#include "util/dx_util.h"

namespace {

// ---- Control messages, one wrapper each ------------------------------------------------------

LRESULT GetCheck(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0); }
LRESULT SetCheck(HWND button, WPARAM state) { return SendMessageA(button, BM_SETCHECK, state, 0); }
// Returns the index the combo gave the new string, or a negative error code. FillControls needs
// that index to attach item data and to select the entry.
LRESULT AddString(HWND combo, const char* text) {
  return SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}
LRESULT GetCount(HWND combo) { return SendMessageA(combo, CB_GETCOUNT, 0, 0); }
LRESULT GetCurSel(HWND combo) { return SendMessageA(combo, CB_GETCURSEL, 0, 0); }
LRESULT ResetContent(HWND combo) { return SendMessageA(combo, CB_RESETCONTENT, 0, 0); }
LRESULT SetCurSel(HWND combo, WPARAM index) { return SendMessageA(combo, CB_SETCURSEL, index, 0); }
LRESULT GetItemData(HWND combo, WPARAM index) { return SendMessageA(combo, CB_GETITEMDATA, index, 0); }
LRESULT SetItemData(HWND combo, WPARAM index, LPARAM value) {
  return SendMessageA(combo, CB_SETITEMDATA, index, value);
}

// ---- Dialog state: there is only ever one such dialog at a time ------------------------------

struct Selection {
  // Adapter indexes the application's Adapters, Device that adapter's Devices, and Mode that
  // device's Modes. An inner index means nothing under another outer one, so a change of adapter
  // or device must also replace the indexes below it.
  UINT Adapter;
  UINT Device;
  UINT Mode;
  BOOL Windowed;
  // Windowed and fullscreen multisampling are held apart, so choosing a type for one leaves the
  // other's choice as it was.
  D3DMULTISAMPLE_TYPE WindowedMultiSample;
  D3DMULTISAMPLE_TYPE FullscreenMultiSample;
};

// Old is the snapshot taken when the dialog opens and New is what the controls edit. The
// application's own records stay untouched until OK, so Cancel has nothing to undo.
struct DialogState {
  CD3DApplication* Application;
  Selection Old;
  Selection New;
};
// Application is set by WM_INITDIALOG and cleared by RunDeviceDialog once the dialog has returned;
// while it is null the procedure ignores commands.
DialogState State = {};

struct DialogControls {
  HWND AdapterList;
  HWND DeviceList;
  HWND ModeList;
  HWND WindowedButton;
  HWND FullscreenButton;
  HWND MultisampleList;
};

// Upper bound, inclusive, both for the types offered and for item data accepted back from the
// list.
constexpr D3DMULTISAMPLE_TYPE HighestMultisampleType = static_cast<D3DMULTISAMPLE_TYPE>(16);

// Serves only the text of the mode list: the three formats with 8 bits per colour channel read as
// 32, every other format as 16.
int BitDepth(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R8G8B8 ? 32 : 16;
}

// Windowed is a BOOL, where any nonzero value means true. Negating both sides compares truth and
// not number, so 1 and 2 count as the same choice.
bool SameSelection(const Selection& a, const Selection& b) {
  return a.Adapter == b.Adapter && a.Device == b.Device && a.Mode == b.Mode &&
         (!a.Windowed) == (!b.Windowed) && a.WindowedMultiSample == b.WindowedMultiSample &&
         a.FullscreenMultiSample == b.FullscreenMultiSample;
}

// The selected position of a list, or false when nothing valid is selected.
bool SelectedPosition(HWND combo, UINT limit, UINT* position) {
  const LRESULT selected = GetCurSel(combo);
  // An empty selection is reported as CB_ERR, which is -1. The sign has to be tested first,
  // because the unsigned cast would turn it into a huge value.
  if (selected < 0 || static_cast<ULONG_PTR>(selected) >= limit) return false;
  *position = static_cast<UINT>(selected);
  return true;
}

// Rebuilds all four lists and the buttons from the new selection.
void FillControls(const DialogControls& controls) {
  CD3DApplication& app = *State.Application;
  Selection& selection = State.New;

  // Strings are appended below, so without the reset each refill would list every entry again. The
  // reset also drops the selections, which are restored from State.New as the matching entries are
  // added.
  ResetContent(controls.AdapterList);
  ResetContent(controls.DeviceList);
  ResetContent(controls.ModeList);
  ResetContent(controls.MultisampleList);

  for (UINT a = 0; a < app.AdapterCount; ++a) {
    const LRESULT item = AddString(controls.AdapterList, app.Adapters[a].Identifier.Description);
    SetItemData(controls.AdapterList, static_cast<WPARAM>(item), a);
    // CB_SETCURSEL sends no CBN_SELCHANGE to the dialog, so selecting entries here does not lead
    // back into the procedure and another refill.
    if (a == selection.Adapter) SetCurSel(controls.AdapterList, static_cast<WPARAM>(item));
  }

  // The selected adapter and device must already be valid indexes: they are used here without a
  // range check.
  const AdapterRecord& adapter = app.Adapters[selection.Adapter];
  for (UINT d = 0; d < adapter.DeviceCount; ++d) {
    const char* description = adapter.Devices[d].Description ? adapter.Devices[d].Description : "";
    const LRESULT item = AddString(controls.DeviceList, description);
    SetItemData(controls.DeviceList, static_cast<WPARAM>(item), d);
    if (d == selection.Device) SetCurSel(controls.DeviceList, static_cast<WPARAM>(item));
  }

  const DeviceRecord& device = adapter.Devices[selection.Device];
  for (UINT m = 0; m < device.ModeCount; ++m) {
    const ModeRecord& mode = device.Modes[m];
    char text[64];
    std::snprintf(text, sizeof text, "%d x %d x %d", static_cast<int>(mode.Width),
                  static_cast<int>(mode.Height), BitDepth(mode.Format));
    const LRESULT item = AddString(controls.ModeList, text);
    SetItemData(controls.ModeList, static_cast<WPARAM>(item), m);
    if (m == selection.Mode) SetCurSel(controls.ModeList, static_cast<WPARAM>(item));
  }

  // A reference into State.New, not a copy: the fallback after the loop writes through it and so
  // corrects the stored choice for the current window mode only.
  D3DMULTISAMPLE_TYPE& choice =
      selection.Windowed ? selection.WindowedMultiSample : selection.FullscreenMultiSample;
  // In a window the back buffer shares the desktop's format, while fullscreen brings the format of
  // the chosen mode. Multisample support is asked for that format, so the list can change with
  // either.
  const D3DFORMAT surfaceFormat =
      selection.Windowed ? adapter.DesktopMode.Format : device.Modes[selection.Mode].Format;
  for (UINT t = 0; t <= static_cast<UINT>(HighestMultisampleType); ++t) {
    if (t == 1) continue;  // not a multisample type of its own
    const D3DMULTISAMPLE_TYPE type = static_cast<D3DMULTISAMPLE_TYPE>(t);
    if (FAILED(app.D3DObject->CheckDeviceMultiSampleType(device.Caps.AdapterOrdinal, device.DeviceType,
                                                         surfaceFormat, selection.Windowed, type))) {
      continue;
    }
    char text[32];
    if (t == 0) {
      std::snprintf(text, sizeof text, "none");
    } else {
      std::snprintf(text, sizeof text, "%d samples", static_cast<int>(t));
    }
    const LRESULT item = AddString(controls.MultisampleList, text);
    // The type is stored with the entry because unsupported types leave gaps. If only 0, 2 and 4
    // are supported, positions 0, 1 and 2 carry the data 0, 2 and 4.
    SetItemData(controls.MultisampleList, static_cast<WPARAM>(item), static_cast<LPARAM>(t));
    // Types are added in rising order, so a listed current choice wins over "none".
    if (t == 0 || type == choice) SetCurSel(controls.MultisampleList, static_cast<WPARAM>(item));
  }
  // A choice the selection does not support falls back to no multisampling.
  const LRESULT selected = GetCurSel(controls.MultisampleList);
  const LRESULT data = selected >= 0 ? GetItemData(controls.MultisampleList, static_cast<WPARAM>(selected))
                                     : CB_ERR;
  // With 4 stored and only "none" and 2 supported, "none" stays selected, its data is 0 and the
  // choice becomes D3DMULTISAMPLE_NONE. An empty list gives CB_ERR and ends the same way.
  choice = data >= 0 && data <= static_cast<LRESULT>(HighestMultisampleType)
               ? static_cast<D3DMULTISAMPLE_TYPE>(data)
               : D3DMULTISAMPLE_NONE;

  // A single entry leaves nothing to choose, so the list is enabled only from two entries up.
  EnableWindow(controls.MultisampleList, GetCount(controls.MultisampleList) > 1);
  EnableWindow(controls.WindowedButton, device.CanDoWindowed ? TRUE : FALSE);

  if (selection.Windowed) {
    SetCheck(controls.WindowedButton, BST_CHECKED);
    SetCheck(controls.FullscreenButton, BST_UNCHECKED);
    EnableWindow(controls.ModeList, FALSE);
  } else {
    SetCheck(controls.WindowedButton, BST_UNCHECKED);
    SetCheck(controls.FullscreenButton, BST_CHECKED);
    EnableWindow(controls.ModeList, TRUE);
  }
}

Selection CurrentSelection(CD3DApplication& app) {
  Selection selection = {};
  selection.Adapter = app.CurrentAdapter;
  const AdapterRecord& adapter = app.Adapters[selection.Adapter];
  selection.Device = adapter.CurrentDevice;
  const DeviceRecord& device = adapter.Devices[selection.Device];
  selection.Mode = device.CurrentMode;
  selection.Windowed = device.Windowed;
  selection.WindowedMultiSample = device.WindowedMultiSample;
  selection.FullscreenMultiSample = device.FullscreenMultiSample;
  return selection;
}

// A device's remembered choices become the new selection (after a change of adapter or device).
void TakeDeviceChoices(CD3DApplication& app) {
  // Reads through State.New, so the caller must have stored the new adapter and device indexes
  // before the call.
  const DeviceRecord& device = app.Adapters[State.New.Adapter].Devices[State.New.Device];
  State.New.Mode = device.CurrentMode;
  State.New.Windowed = device.Windowed;
}

// Besides the current adapter, this updates the device remembered by that adapter and the choices
// remembered by that device. Other adapters and devices keep theirs, which TakeDeviceChoices
// brings back when they are picked later.
void WriteBackSelection(CD3DApplication& app, const Selection& selection) {
  app.CurrentAdapter = selection.Adapter;
  AdapterRecord& adapter = app.Adapters[selection.Adapter];
  adapter.CurrentDevice = selection.Device;
  DeviceRecord& device = adapter.Devices[selection.Device];
  device.CurrentMode = selection.Mode;
  device.Windowed = selection.Windowed;
  device.WindowedMultiSample = selection.WindowedMultiSample;
  device.FullscreenMultiSample = selection.FullscreenMultiSample;
}

}  // namespace

// ---- The dialog procedure -------------------------------------------------------------------

INT_PTR CALLBACK CD3DApplication::DeviceDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
  const DialogControls controls = {
      GetDlgItem(dialog, ControlAdapterList),     GetDlgItem(dialog, ControlDeviceList),
      GetDlgItem(dialog, ControlModeList),        GetDlgItem(dialog, ControlWindowedButton),
      GetDlgItem(dialog, ControlFullscreenButton), GetDlgItem(dialog, ControlMultisampleList),
  };

  if (message == WM_INITDIALOG) {
    // Only WM_INITDIALOG carries the pointer that RunDeviceDialog passed to DialogBoxParamA. Later
    // messages use lParam for other things, so it is kept in State.
    State.Application = reinterpret_cast<CD3DApplication*>(lParam);
    if (!State.Application) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    State.Old = CurrentSelection(*State.Application);
    State.New = State.Old;
    FillControls(controls);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (!State.Application) return FALSE;
  CD3DApplication& app = *State.Application;

  // Read on every command, before the lists are handled: a click on either button is picked up
  // here, and a change of adapter or device below can still replace the value with the one its
  // device remembers.
  State.New.Windowed = GetCheck(controls.WindowedButton) == BST_CHECKED ? TRUE : FALSE;

  const int id = LOWORD(wParam);
  if (id == IDOK) {
    if (SameSelection(State.New, State.Old)) {
      EndDialog(dialog, IDCANCEL);  // nothing changed: no device re-creation
    } else {
      WriteBackSelection(app, State.New);
      EndDialog(dialog, IDOK);
    }
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }

  // A list's new selection counts from its first notification: the refill below would otherwise
  // put the old selection back before a later CBN_SELENDOK could read the user's choice.
  const WORD notification = HIWORD(wParam);
  if (notification == CBN_SELENDOK || notification == CBN_SELCHANGE) {
    UINT position = 0;
    switch (id) {
      case ControlAdapterList:
        if (SelectedPosition(controls.AdapterList, app.AdapterCount, &position)) {
          State.New.Adapter = position;
          // The old device index may not exist on the new adapter: index 2 is out of range where
          // there is only one device. The adapter's own remembered device is taken instead.
          State.New.Device = app.Adapters[position].CurrentDevice;
          TakeDeviceChoices(app);
        }
        break;
      case ControlDeviceList:
        if (SelectedPosition(controls.DeviceList, app.Adapters[State.New.Adapter].DeviceCount, &position)) {
          State.New.Device = position;
          TakeDeviceChoices(app);
        }
        break;
      case ControlModeList: {
        const DeviceRecord& device = app.Adapters[State.New.Adapter].Devices[State.New.Device];
        if (SelectedPosition(controls.ModeList, device.ModeCount, &position)) State.New.Mode = position;
        break;
      }
      case ControlMultisampleList: {
        const LRESULT selected = GetCurSel(controls.MultisampleList);
        if (selected >= 0) {
          // Unlike the other lists, the position is not the value here, so the type comes from the
          // item data.
          const LRESULT data = GetItemData(controls.MultisampleList, static_cast<WPARAM>(selected));
          if (data >= 0 && data <= static_cast<LRESULT>(HighestMultisampleType)) {
            const D3DMULTISAMPLE_TYPE type = static_cast<D3DMULTISAMPLE_TYPE>(data);
            if (State.New.Windowed) {
              State.New.WindowedMultiSample = type;
            } else {
              State.New.FullscreenMultiSample = type;
            }
          }
        }
        break;
      }
      default:
        break;
    }
  }

  // Runs for button clicks too, because switching between window and fullscreen changes the
  // surface format, and with it the multisample types on offer and whether the mode list is
  // enabled.
  FillControls(controls);
  return TRUE;
}

// ---- Showing the dialog and applying the choice ----------------------------------------------

HRESULT CD3DApplication::RunDeviceDialog() {
  // The dialog is only shown over a window, so a fullscreen application is switched first; if that
  // fails, the dialog is not opened.
  if (!IsWindowed) {
    if (FAILED(ToggleWindowMode())) {
      ReportError(AppErrResetFailed, SeverityExit);
      return E_FAIL;
    }
  } else {
    // A new windowed device puts the window back at WindowBounds: make that where it is now.
    GetWindowRect(MainWindow, &WindowBounds);
  }

  // The call is modal and returns the value given to EndDialog. Cancel, an unchanged selection and
  // a dialog that could not be created all differ from IDOK, so the present device is kept.
  const INT_PTR result =
      DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ResourceDeviceDialog), MainWindow,
                      DeviceDialogProc, reinterpret_cast<LPARAM>(this));
  State.Application = nullptr;
  if (result != IDOK) return S_OK;

  // The procedure has already written the confirmed choice to the records; the application's own
  // flag has to follow before the device is rebuilt.
  IsWindowed = CurrentDeviceRecord().Windowed;

  ReleaseDeviceAndResources();

  HRESULT hr = InitializeEnvironment();
  if (FAILED(hr)) return ReportError(hr, SeverityExit);

  // With frames halted, one step is requested for the new device. The freeze comes after the
  // resume, so the timer ends up stopped again.
  if (!IsFrameMoving) {
    SingleStepPending = StoredTrue;
    FrameTimer(TimerResume);
    FrameTimer(TimerFreeze);
  }
  return S_OK;
}
