// The configuration dialog. While it is open the registry holds the settings as
// they were at opening: OK stores memory there, Cancel reloads memory from it,
// which also discards what the sound and display dialogs changed.
#include "app/win_derud_screensaver.h"

#include <commctrl.h>

#include "app/win_browser.h"
#include "app/win_settings_io.h"
#include "resources/resource_ids.h"

namespace {

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CDerudScreensaver* application = TheApplication();
    if (!application) return FALSE;
    return application->HandleConfigMessage(dialog, message, wParam, lParam) ? TRUE : FALSE;
}

}  // namespace

void CDerudScreensaver::OpenConfigDialog() {
    DialogBoxParamA(instance ? instance : GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONFIGURE), commandWindow,
                    ConfigDialogProc, 0);
}

bool CDerudScreensaver::HandleConfigMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        StoreSettings();
        SendDlgItemMessageA(dialog, IDC_SPEED_TRACKBAR, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        SendDlgItemMessageA(dialog, IDC_WIND_STRENGTH_TRACKBAR, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        SendDlgItemMessageA(dialog, IDC_WATER_QUALITY_TRACKBAR, TBM_SETRANGE, FALSE, MAKELPARAM(0, 8));
        DialogSettingsControls controls(dialog);
        settings.ToDialog(controls);
        return true;  // the dialog manager sets the focus
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            DialogSettingsControls controls(dialog);
            settings.FromDialog(controls);
            StoreSettings();
            EndDialog(dialog, IDOK);
            break;
        }
        case IDCANCEL:
            LoadSettings();
            EndDialog(dialog, IDCANCEL);
            break;
        case IDC_SCREEN_SETTINGS_BUTTON: OpenScreenSettingsDialog(dialog); break;
        case IDC_SOUND_SETTINGS_BUTTON: OpenSoundDialog(dialog); break;
        case IDC_WEB_SITE_BUTTON:
            if (HIWORD(wParam) == BN_CLICKED) OpenWebAddress(settings.Text(WebAddressSetting));
            break;
        }
        return true;
    default: return false;
    }
}
