// The display settings dialog: a page per monitor (dialog 201) or a single page
// (dialog 200). It edits the adapter records in memory; only the configuration
// dialog's OK stores them.
#include "host/win_screen_settings.h"

#include <commctrl.h>

#include <cstdio>
#include <vector>

#include "resources/resource_ids.h"

namespace {

// The state at opening, for Cancel. Process-wide: there is one host object and
// the dialog is modal.
std::vector<AdapterRecord> savedAdapters;
DWORD savedReverseOrder = 0;

// A dialog procedure has no object of its own, so the host is found through TheScreensaver. FALSE
// leaves the message to the dialog manager's default handling.
INT_PTR CALLBACK ScreenSettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CD3DScreensaver* saver = TheScreensaver();
    if (!saver) return FALSE;
    return saver->HandleScreenSettingsMessage(dialog, message, wParam, lParam) ? TRUE : FALSE;
}

// The two dialog templates share this code, so a control that a template lacks is passed over.
void EnableItem(HWND dialog, int id, bool enable) {
    HWND item = GetDlgItem(dialog, id);
    if (item) EnableWindow(item, enable ? TRUE : FALSE);
}

void EnableModeControls(HWND dialog, bool enable) {
    const int ids[] = {IDC_MODE_LIST, IDC_MODE_LABEL, IDC_MODE_GROUP, IDC_MODE_NOTE};
    for (int id : ids) EnableItem(dialog, id, enable);
}

// The three formats with 8 bits per colour channel are listed as 32; any other format is listed as
// 16.
int BitsOf(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R8G8B8 ? 32 : 16;
}

}  // namespace

void CD3DScreensaver::OpenScreenSettingsDialog(HWND owner) {
    // A page per monitor needs at least two adapters and the single screen option off.
    const int id =
        displays.adapterCount <= 1 || options.singleScreen ? IDD_SCREEN_SETTINGS_ONE : IDD_SCREEN_SETTINGS_MANY;
    // The call returns after EndDialog; until then the handlers write straight into the adapter
    // records.
    DialogBoxParamA(instance, MAKEINTRESOURCEA(id), owner, ScreenSettingsProc, 0);
}

// The monitor whose page is shown, or -1. With the single screen option it is the
// monitor of `preferredAdapter`; otherwise `byFocus` asks the tab control for the
// tab with the focus instead of the selected one, and without a tab control both
// questions give 0.
static int SelectedMonitor(const DisplayTables& displays, bool singleScreen, HWND dialog, bool byFocus,
                           int preferredAdapter) {
    int index = 0;
    if (singleScreen) {
        // Without a preferred adapter (-1) the lookup gives null and the index stays 0, the first
        // monitor.
        if (const AdapterRecord* adapter = displays.Adapter(preferredAdapter)) index = adapter->monitorIndex;
    } else {
        index = static_cast<int>(
            SendDlgItemMessageA(dialog, IDC_MONITOR_TABS, byFocus ? TCM_GETCURFOCUS : TCM_GETCURSEL, 0, 0));
    }
    // The tab control answers -1 when no tab is selected. Callers may index the monitor table with
    // any result that is not -1.
    return index >= 0 && index < displays.monitorCount && index < MaxMonitors ? index : -1;
}

void CD3DScreensaver::RefreshScreenPage(HWND dialog) {
    const int m =
        SelectedMonitor(displays, options.singleScreen, dialog, true, options.singleScreen ? FindPreferredAdapter() : -1);
    // Null both for page -1 and for a monitor that no adapter drives; every use of the record
    // below has to allow for that.
    AdapterRecord* r = displays.AdapterOfMonitor(m);

    SetDlgItemTextA(dialog, IDC_ADAPTER_NAME, m >= 0 ? displays.monitors[m].adapterName : "");
    char text[512] = "";
    LoadStringA(instance, RenderingTextId(r), text, sizeof(text));
    SetDlgItemTextA(dialog, IDC_RENDERING_TEXT, text);

    // The check box can be used only where hardware would work. Elsewhere it is shown unchecked,
    // while the record's disableHardware keeps its value.
    const bool hardwareChoice = r && r->hasHardwareType && r->hardwareUsable;
    EnableItem(dialog, IDC_DISABLE_HARDWARE, hardwareChoice);
    CheckDlgButton(dialog, IDC_DISABLE_HARDWARE, hardwareChoice && r->disableHardware ? BST_CHECKED : BST_UNCHECKED);

    // Something must be able to draw: hardware that is usable and not disabled, or usable
    // software. With usable hardware disabled and no usable software the page shows Leave Black,
    // greyed, but the record's own leaveBlack is not changed.
    const bool drawable = r && ((r->hardwareUsable && !r->disableHardware) || r->softwareUsable);
    const bool leaveBlack = !drawable || r->leaveBlack;
    CheckDlgButton(dialog, IDC_SHOW_SAVER, leaveBlack ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, IDC_LEAVE_BLACK, leaveBlack ? BST_CHECKED : BST_UNCHECKED);
    EnableItem(dialog, IDC_SHOW_SAVER, drawable);
    EnableItem(dialog, IDC_LEAVE_BLACK, drawable);
    EnableItem(dialog, IDC_MONITOR_USAGE_GROUP, drawable);
    // Reads back the button set just above, so the mode controls follow what the page shows rather
    // than the stored flag.
    EnableModeControls(dialog, IsDlgButtonChecked(dialog, IDC_LEAVE_BLACK) != BST_CHECKED);

    HWND list = GetDlgItem(dialog, IDC_MODE_LIST);
    // Emptied before the null check, so a monitor without an adapter does not keep the previous
    // page's modes.
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    if (!r) return;
    char entry[128] = "";
    GetDlgItemTextA(dialog, IDC_AUTOMATIC_ENTRY, entry, sizeof(entry));
    LRESULT item = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    // Item data holds an index into the device's mode table; -1 marks the automatic entry, which
    // has no mode. It is added first because selection 0 stands for automatic here and in the
    // list's change handler.
    SendMessageA(list, CB_SETITEMDATA, item, static_cast<LPARAM>(-1));

    char format[128] = "";
    // The dialog's text serves as a printf format and must take exactly three ints: width, height
    // and bits. An 800 by 600 mode in X8R8G8B8 passes 800, 600 and 32.
    GetDlgItemTextA(dialog, IDC_MODE_ENTRY_FORMAT, format, sizeof(format));
    int selected = 0;
    if (r->currentDeviceIndex >= 0 && r->currentDeviceIndex < r->deviceCount &&
        r->currentDeviceIndex < MaxDeviceTypes) {
        const DeviceRecord& device = r->devices[r->currentDeviceIndex];
        for (int i = 0; i < device.modeCount && i < MaxModes; ++i) {
            const ModeRecord& mode = device.modes[i];
            snprintf(entry, sizeof(entry), format, static_cast<int>(mode.width), static_cast<int>(mode.height),
                     BitsOf(mode.format));
            item = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
            SendMessageA(list, CB_SETITEMDATA, item, i);
            // While selected is 0 no match has been found, so the first matching mode wins. With
            // modes 640x480 and 800x600 added after the automatic entry, a saved 800x600 of the
            // same format selects item 2. A saved mode that is not in the list shows as automatic,
            // but the record keeps it.
            if (selected == 0 && mode.width == r->savedWidth && mode.height == r->savedHeight &&
                mode.format == r->savedFormat)
                selected = static_cast<int>(item);
        }
    }
    SendMessageA(list, CB_SETCURSEL, selected, 0);
}

bool CD3DScreensaver::HandleScreenSettingsMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        char format[64] = "";
        GetDlgItemTextA(dialog, IDC_TAB_LABEL_FORMAT, format, sizeof(format));
        HWND tabs = GetDlgItem(dialog, IDC_MONITOR_TABS);
        // Without a tab control, as the null test allows, no labels are made. Tabs are inserted in
        // monitor order, so a tab's index is its monitor's index; the label shows that index plus
        // 1.
        for (int i = 0; tabs && i < displays.monitorCount && i < MaxMonitors; ++i) {
            char label[80];
            snprintf(label, sizeof(label), format, i + 1);
            TCITEMA tab = {};
            tab.mask = TCIF_TEXT;
            tab.pszText = label;
            tab.iImage = -1;
            SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&tab));
        }
        // Sized and indexed like the adapter table, so Cancel can copy back by the same index. A
        // missing record leaves a blank entry that is not copied back.
        savedAdapters.assign(displays.adapterCount > 0 ? displays.adapterCount : 0, AdapterRecord{});
        for (int i = 0; i < displays.adapterCount && i < MaxAdapters; ++i)
            if (displays.adapters[i]) savedAdapters[i] = *displays.adapters[i];
        savedReverseOrder = reverseOrder;
        RefreshScreenPage(dialog);
        CheckDlgButton(dialog, IDC_REVERSE_ORDER, reverseOrder != 0 ? BST_CHECKED : BST_UNCHECKED);
        return true;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        // The page's controls are shared by all tabs, so a new selection means filling them again
        // from that monitor's record.
        if (header && header->code == static_cast<UINT>(TCN_SELCHANGE)) RefreshScreenPage(dialog);
        return true;
    }
    // Commands go on to the code below the switch; messages with no case here are reported as not
    // handled.
    case WM_COMMAND: break;
    default: return false;
    }

    const int id = LOWORD(wParam);
    const int m =
        SelectedMonitor(displays, options.singleScreen, dialog, false, options.singleScreen ? FindPreferredAdapter() : -1);
    AdapterRecord* r = displays.AdapterOfMonitor(m);
    switch (id) {
    // The edits are already in the records, so accepting them means just dropping the snapshot.
    case IDOK:
        savedAdapters.clear();
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL:
        // The contents are copied back into the existing records, so pointers to them stay valid.
        // This has to happen before the snapshot is cleared.
        for (int i = 0; i < displays.adapterCount && i < MaxAdapters && i < static_cast<int>(savedAdapters.size()); ++i)
            if (displays.adapters[i]) *displays.adapters[i] = savedAdapters[i];
        savedAdapters.clear();
        reverseOrder = savedReverseOrder;
        EndDialog(dialog, IDCANCEL);
        break;
    case IDC_RENDERING_HELP: {
        char text[512] = "";
        LoadStringA(instance, m >= 0 ? RenderingHelpTextId(displays.monitors[m], r) : 2206, text, sizeof(text));
        MessageBoxA(dialog, text, m >= 0 ? displays.monitors[m].adapterName : "", MB_ICONINFORMATION);
        break;
    }
    case IDC_DISABLE_HARDWARE:
        // The rendering text, the Leave Black state and the mode controls all depend on this flag,
        // so the whole page is refreshed.
        if (r) r->disableHardware = IsDlgButtonChecked(dialog, IDC_DISABLE_HARDWARE) == BST_CHECKED;
        RefreshScreenPage(dialog);
        break;
    case IDC_SHOW_SAVER:
    case IDC_LEAVE_BLACK: {
        // One button's state answers for the pair, whichever of the two was clicked.
        const bool leaveBlack = IsDlgButtonChecked(dialog, IDC_LEAVE_BLACK) == BST_CHECKED;
        if (r) r->leaveBlack = leaveBlack;
        EnableModeControls(dialog, !leaveBlack);
        break;
    }
    case IDC_MODE_LIST:
        if (HIWORD(wParam) == CBN_SELCHANGE && r) {
            const LRESULT entry = SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_GETCURSEL, 0, 0);
            // Entry 0 is automatic and -1 means no selection; neither has a mode to ask for.
            const LRESULT mode =
                entry > 0 ? SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_GETITEMDATA, entry, 0) : -1;
            // The device index is checked before it is used to reach modeCount, so the order of
            // these tests matters. When the mode is not known and the entry is not 0, the record
            // stays as it is.
            const bool known = r->currentDeviceIndex >= 0 && r->currentDeviceIndex < MaxDeviceTypes && mode >= 0 &&
                               mode < r->devices[r->currentDeviceIndex].modeCount && mode < MaxModes;
            if (entry == 0) {
                r->savedWidth = 0;
                r->savedHeight = 0;
                r->savedFormat = D3DFMT_UNKNOWN;
            } else if (known) {
                const ModeRecord& chosen = r->devices[r->currentDeviceIndex].modes[mode];
                r->savedWidth = chosen.width;
                r->savedHeight = chosen.height;
                r->savedFormat = chosen.format;
            }
        }
        break;
    case IDC_REVERSE_ORDER: reverseOrder = IsDlgButtonChecked(dialog, IDC_REVERSE_ORDER) == BST_CHECKED ? 1 : 0; break;
    }
    // Every WM_COMMAND counts as handled, including ids without a case.
    return true;
}
