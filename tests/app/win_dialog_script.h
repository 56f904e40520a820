// Drives real modal dialogs from inside their own message loops: a thread timer
// performs one scripted step per tick on the dialog in front (the enabled dialog
// window of this thread), the way a user would act on it, by messages. A script
// that ends with a dialog still open cancels it and reports the failure, so a
// broken dialog cannot hang the test program.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DialogScript {
public:
    using Step = std::function<void(HWND dialog)>;

    DialogScript& Then(Step step) {
        steps.push_back(std::move(step));
        return *this;
    }

    // Leaves the dialog in front alone for `milliseconds` (to look at it).
    DialogScript& Hold(DWORD milliseconds) {
        auto until = std::make_shared<DWORD>(0);
        return Then([this, until, milliseconds](HWND) {
            if (*until == 0) *until = GetTickCount() + milliseconds;
            if (static_cast<int32_t>(GetTickCount() - *until) < 0) --next;  // this step again
        });
    }

    // Runs `open`, which shows the first modal dialog, and returns when it is back.
    void Run(const std::function<void()>& open) {
        current = this;
        next = 0;
        idleTicks = 0;
        const UINT_PTR timer = SetTimer(nullptr, 0, 5, Tick);
        open();
        KillTimer(nullptr, timer);
        current = nullptr;
        EXPECT_EQ(next, steps.size()) << "the dialogs closed before the script ended";
    }

    // The enabled, visible dialog window of this thread, or null.
    static HWND FrontDialog() {
        HWND found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // What a user's actions send to a dialog.
    static void Click(HWND dialog, int id) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void Check(HWND dialog, int id, bool checked) {
        SendDlgItemMessageA(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        Click(dialog, id);
    }
    static void SelectEntry(HWND dialog, int id, int entry, WORD notification) {
        SendDlgItemMessageA(dialog, id, CB_SETCURSEL, entry, 0);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // Moves a trackbar's thumb and tells the dialog, as dragging does.
    static void Slide(HWND dialog, int id, int position) {
        HWND bar = GetDlgItem(dialog, id);
        SendMessageA(bar, TBM_SETPOS, TRUE, position);
        const bool vertical = (GetWindowLongA(bar, GWL_STYLE) & TBS_VERT) != 0;
        SendMessageA(dialog, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position),
                     reinterpret_cast<LPARAM>(bar));
    }
    static void SelectTab(HWND dialog, int id, int tab) {
        HWND tabs = GetDlgItem(dialog, id);
        SendMessageA(tabs, TCM_SETCURFOCUS, tab, 0);
        SendMessageA(tabs, TCM_SETCURSEL, tab, 0);
        NMHDR header = {tabs, static_cast<UINT_PTR>(id), static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageA(dialog, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
    }
    static int Position(HWND dialog, int id) {
        return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
    }
    static std::string Text(HWND window) {
        char text[1024] = "";
        GetWindowTextA(window, text, sizeof(text));
        return text;
    }
    static std::string ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

    // The longest static text of a message box: its message.
    static std::string MessageText(HWND box) {
        std::string longest;
        EnumChildWindows(box, FindLongestStatic, reinterpret_cast<LPARAM>(&longest));
        return longest;
    }

private:
    static BOOL CALLBACK FindDialog(HWND window, LPARAM result) {
        char name[16] = "";
        GetClassNameA(window, name, sizeof(name));
        if (std::string(name) == "#32770" && IsWindowVisible(window) && IsWindowEnabled(window)) {
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        }
        return TRUE;
    }
    static BOOL CALLBACK FindLongestStatic(HWND child, LPARAM result) {
        char name[16] = "";
        GetClassNameA(child, name, sizeof(name));
        const std::string text = Text(child);
        std::string& best = *reinterpret_cast<std::string*>(result);
        if (std::string(name) == "Static" && text.size() > best.size()) best = text;
        return TRUE;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        DialogScript* script = current;
        if (!script || script->busy) return;
        HWND dialog = FrontDialog();
        if (!dialog) return;
        script->busy = true;
        if (script->next < script->steps.size()) {
            script->steps[script->next++](dialog);
        } else if (++script->idleTicks > 100) {
            ADD_FAILURE() << "a dialog stayed open after the script: " << Text(dialog);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            script->idleTicks = 0;
        }
        script->busy = false;
    }

    std::vector<Step> steps;
    size_t next = 0;
    int idleTicks = 0;
    bool busy = false;
    static inline DialogScript* current = nullptr;
};
