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

bool HandleSoundMessage(CD3DScreensaver* saver, HWND dialog, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SendDlgItemMessageA(dialog, IDC_VOLUME_TRACKBAR, TBM_SETTICFREQ, 10, 0);
        SendDlgItemMessageA(dialog, IDC_VOLUME_TRACKBAR, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        SendDlgItemMessageA(dialog, IDC_BALANCE_TRACKBAR, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        // The top of the volume trackbar is position 0 and the loudest.
        SendDlgItemMessageA(dialog, IDC_VOLUME_TRACKBAR, TBM_SETPOS, TRUE, 101 - saver->volume);
        SendDlgItemMessageA(dialog, IDC_BALANCE_TRACKBAR, TBM_SETPOS, TRUE, saver->balance - 1);
        const LRESULT none = SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("None"));
        const LRESULT surf = SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Surf"));
        const bool muted = saver->mute != 0;
        SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_SETCURSEL, muted ? none : surf, 0);

        saver->soundChannel.Open(dialog, saver->volume - 1, saver->balance - 1);
        saver->soundChannel.PlayLoop(IDR_SURF_SOUND, true);
        // Any non-zero mute shows "None", so it must also be silent.
        saver->soundChannel.SetStopped(muted);
        return true;
    }
    case WM_VSCROLL:
        saver->soundChannel.SetVolumeLevel(100 - TrackbarPosition(dialog, IDC_VOLUME_TRACKBAR));
        return true;
    case WM_HSCROLL:
        saver->soundChannel.SetBalanceLevel(TrackbarPosition(dialog, IDC_BALANCE_TRACKBAR));
        return true;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            saver->volume = 101 - TrackbarPosition(dialog, IDC_VOLUME_TRACKBAR);
            saver->balance = TrackbarPosition(dialog, IDC_BALANCE_TRACKBAR) + 1;
            saver->mute = SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_GETCURSEL, 0, 0) == NoneEntry ? 1 : 0;
            EndDialog(dialog, IDOK);
            break;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        case IDC_SOUND_LIST:
            if (HIWORD(wParam) == CBN_SELENDOK)
                saver->soundChannel.SetStopped(SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_GETCURSEL, 0, 0) ==
                                               NoneEntry);
            break;
        }
        return true;
    default: return false;
    }
}

INT_PTR CALLBACK SoundDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    CD3DScreensaver* saver = TheScreensaver();
    if (!saver) return FALSE;
    return HandleSoundMessage(saver, dialog, message, wParam) ? TRUE : FALSE;
}

}  // namespace

// A host operation, built with the application: the dialog's template and the
// surf it previews are the application's resources.
void CD3DScreensaver::OpenSoundDialog(HWND owner) {
    DialogBoxParamA(instance ? instance : GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SOUND_SETTINGS), owner,
                    SoundDialogProc, 0);
}
