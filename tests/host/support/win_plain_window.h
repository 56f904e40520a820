// A top-level test window of a plain class: DefWindowProc, no cursor and no
// background brush, so DefWindowProc's own answers are 0 where the saver's are 1.
// It stands in for the display settings' preview area or takes messages a test
// addresses to a window the saver does not own.
#pragma once

#include <windows.h>

namespace hostw {

inline HWND MakePlainWindow(DWORD style, int x, int y, int width, int height, const char* text = "") {
    static const char* const className = "HostTestPlainWindow";
    static const bool registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = className;
        return RegisterClassA(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    return CreateWindowExA(0, className, text, style, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

}  // namespace hostw
