// The host's sound settings in the registry, and the opening of the sound channel
// at the end of start-up. The volume's value name "Dozorid Sound" is kept as it is:
// users' stored settings carry it.
#include "host/win_registry.h"
#include "host/win_screensaver.h"

void CD3DScreensaver::ReadSoundSettings(HKEY key) {
    ReadNumberInto(key, "Sound Balance", &balance);
    ReadNumberInto(key, "Dozorid Sound", &volume);
    ReadNumberInto(key, "Mute", &mute);
    RepairSoundLevels(&volume, &balance);
}

void CD3DScreensaver::WriteSoundSettings(HKEY key) {
    WriteNumber(key, "Dozorid Sound", static_cast<uint32_t>(volume));
    WriteNumber(key, "Sound Balance", static_cast<uint32_t>(balance));
    WriteNumber(key, "Mute", static_cast<uint32_t>(mute));
}

void CD3DScreensaver::OpenSoundChannel() {
    // The preview and the dialogs stay silent; the sound dialog opens the channel itself.
    if (runMode != FullScreen && runMode != TestWindow) return;
    if (mute != 0) return;
    soundChannel.Open(mainWindow, volume - 1, balance - 1);
}
