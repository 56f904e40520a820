// The parts of the system the password handling asks: which platform family this
// is, and the password modules (PASSWORD.CPL on the Windows 95 family, MPR.DLL for
// changing the password). Tests put their own in place to refuse and then accept
// a password, or to pretend a module is missing.
#pragma once

#include <windows.h>

class PasswordSystem {
public:
    // True on the Windows 95 family, where the saver itself must ask.
    virtual bool IsWindowsFamily() = 0;
    // A system module by file name; null when it cannot be loaded.
    virtual HMODULE LoadModule(const char* fileName) = 0;
    virtual FARPROC FindFunction(HMODULE module, const char* name) = 0;
    virtual void ReleaseModule(HMODULE module) = 0;

protected:
    ~PasswordSystem() = default;
};

// The real system: GetVersionExA, and modules loaded from the system directory only.
PasswordSystem* SystemPasswordSystem();

// "PwdChangePasswordA" of MPR.DLL: provider name, owner window, two reserved values.
typedef DWORD(WINAPI* ChangePasswordFunction)(LPCSTR provider, HWND owner, DWORD reserved1,
                                              DWORD reserved2);
