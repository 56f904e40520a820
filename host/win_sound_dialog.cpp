// The sound settings dialog: volume, balance and surf on or off, heard live
// through the host's sound channel. Its OK changes the settings in memory only.
#include "host/win_screensaver.h"

#include <commctrl.h>

#include "resources/resource_ids.h"

namespace {

constexpr int NoneEntry = 0;  // "None" sorts before "Surf"

int32_t TrackbarPosition(HWND dialog, int id) {
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}

INT_PTR CALLBACK SoundDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    CD3DScreensaver* saver = TheScreensaver();
    if (!saver) return FALSE;
    return saver->HandleSoundMessage(dialog, message, wParam) ? TRUE : FALSE;
}

}  // namespace

bool CD3DScreensaver::HandleSoundMessage(HWND dialog, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SendDlgItemMessageA(dialog, IDC_VOLUME_TRACKBAR, TBM_SETTICFREQ, 10, 0);
        SendDlgItemMessageA(dialog, IDC_VOLUME_TRACKBAR, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        SendDlgItemMessageA(dialog, IDC_BALANCE_TRACKBAR, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        // The top of the volume trackbar is position 0 and the loudest.
        SendDlgItemMessageA(dialog, IDC_VOLUME_TRACKBAR, TBM_SETPOS, TRUE, 101 - volume);
        SendDlgItemMessageA(dialog, IDC_BALANCE_TRACKBAR, TBM_SETPOS, TRUE, balance - 1);
        const LRESULT none = SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("None"));
        const LRESULT surf = SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Surf"));
        const bool muted = mute != 0;
        SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_SETCURSEL, muted ? none : surf, 0);

        soundChannel.Open(dialog, volume - 1, balance - 1);
        soundChannel.PlayLoop(IDR_SURF_SOUND, true);
        // Any non-zero mute shows "None", so it must also be silent.
        soundChannel.SetStopped(muted);
        return true;
    }
    case WM_VSCROLL:
        soundChannel.SetVolumeLevel(100 - TrackbarPosition(dialog, IDC_VOLUME_TRACKBAR));
        return true;
    case WM_HSCROLL:
        soundChannel.SetBalanceLevel(TrackbarPosition(dialog, IDC_BALANCE_TRACKBAR));
        return true;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            volume = 101 - TrackbarPosition(dialog, IDC_VOLUME_TRACKBAR);
            balance = TrackbarPosition(dialog, IDC_BALANCE_TRACKBAR) + 1;
            mute = SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_GETCURSEL, 0, 0) == NoneEntry ? 1 : 0;
            EndDialog(dialog, IDOK);
            break;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        case IDC_SOUND_LIST:
            if (HIWORD(wParam) == CBN_SELENDOK)
                soundChannel.SetStopped(SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_GETCURSEL, 0, 0) == NoneEntry);
            break;
        }
        return true;
    default: return false;
    }
}

// A host operation, built with the application: the dialog's template and the
// surf it previews are the application's resources.
void CD3DScreensaver::OpenSoundDialog(HWND owner) {
    DialogBoxParamA(instance ? instance : GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SOUND_SETTINGS), owner,
                    SoundDialogProc, 0);
}
