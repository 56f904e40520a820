// The host's sound settings in the registry, and the opening of the sound channel
// at the end of start-up.
#include "host/win_screensaver.h"

namespace {

void ReadNumber(HKEY key, const char* name, int32_t* value) {
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size) == ERROR_SUCCESS &&
        size == sizeof(stored))
        *value = static_cast<int32_t>(stored);
}

void WriteNumber(HKEY key, const char* name, int32_t value) {
    const DWORD stored = static_cast<DWORD>(value);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof(stored));
}

}  // namespace

void CD3DScreensaver::ReadSoundSettings(HKEY key) {
    ReadNumber(key, "Sound Balance", &balance);
    ReadNumber(key, "Dozorid Sound", &volume);
    ReadNumber(key, "Mute", &mute);
    // Compared unsigned, so a negative stored value counts as too large.
    if (static_cast<uint32_t>(volume) == 0 || static_cast<uint32_t>(volume) > 101) volume = 101;
    if (static_cast<uint32_t>(balance) == 0 || static_cast<uint32_t>(balance) > 101) balance = 51;
}

void CD3DScreensaver::WriteSoundSettings(HKEY key) {
    WriteNumber(key, "Dozorid Sound", volume);
    WriteNumber(key, "Sound Balance", balance);
    WriteNumber(key, "Mute", mute);
}

void CD3DScreensaver::OpenSoundChannel() {
    // The preview and the dialogs stay silent; the sound dialog opens the channel itself.
    if (runMode != FullScreen && runMode != TestWindow) return;
    if (mute != 0) return;
    soundChannel.Open(mainWindow, volume - 1, balance - 1);
}
