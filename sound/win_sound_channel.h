// SoundChannel: the one looping ambient sound of the saver, through DirectSound.
// One device object, one secondary buffer holding the whole sound, and the levels
// the user chose. Every failure is silent: without a sound device, or with a wave
// resource that cannot be played, the channel simply makes no sound.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>

#include "sound/wave_header.h"

// How the channel obtains its DirectSound object; SystemDirectSoundCreate by
// default, a double in tests.
typedef HRESULT(WINAPI* DirectSoundCreator)(LPCGUID device, LPDIRECTSOUND* object, LPUNKNOWN outer);

// DirectSoundCreate of the system directory's dsound.dll, loaded on the first
// call and kept for the life of the process (the device objects live in it).
// Without that library, or without the function in it, DSERR_NODRIVER: the
// channel then stays silent, as on a machine without a sound device.
HRESULT WINAPI SystemDirectSoundCreate(LPCGUID device, LPDIRECTSOUND* object, LPUNKNOWN outer);

// Where the channel finds the bytes of a wave resource. True, with a pointer to
// the bytes and their count, when the resource exists. The bytes must stay valid
// while the channel fills a buffer from them.
typedef bool (*WaveSource)(int resourceId, const void** bytes, DWORD* size);

// The program's own resources of the custom type "DDS".
bool FindModuleWave(int resourceId, const void** bytes, DWORD* size);

// The PCM format record and the buffer description for a checked wave layout:
// pan and volume control, a buffer of exactly the data size. `description` points
// at `format`, so both must live until the buffer is created.
void DescribeWave(const WaveLayout& layout, WAVEFORMATEX* format, DSBUFFERDESC* description);

class SoundChannel {
public:
    SoundChannel() = default;
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Drops whatever the channel held, creates the device object for the default
    // device and binds it to `window`; then records the two levels. The channel is
    // ready only when both steps succeed.
    void Open(HWND window, int32_t volume, int32_t balance);

    // Record the level and apply it to the current buffer, if any.
    // Volume sent: (level - 100) x 30; pan sent: (level - 50) x 100.
    void SetVolumeLevel(int32_t level);
    void SetBalanceLevel(int32_t level);

    // Replaces the buffer with a fresh one made from wave resource `resourceId`,
    // applies the recorded levels and, unless `holdOff`, starts it looping from the
    // beginning. Ignored while the channel is not ready.
    void PlayLoop(int resourceId, bool holdOff);

    // true: stop the buffer; false: play it looping from where it stands.
    void SetStopped(bool stop);

    // Seams for tests; take effect at the next Open or PlayLoop.
    void UseDirectSound(DirectSoundCreator creator) { createDirectSound = creator; }
    void UseWaveSource(WaveSource source) { findWave = source; }

    bool IsReady() const { return ready; }
    int32_t VolumeLevel() const { return volumeLevel; }
    int32_t BalanceLevel() const { return balanceLevel; }
    IDirectSound* Device() const { return soundDevice; }
    IDirectSoundBuffer* Buffer() const { return buffer; }

private:
    // A filled buffer for the resource, or null.
    IDirectSoundBuffer* CreateWaveBuffer(int resourceId);
    void ReleaseAll();

    int32_t volumeLevel = 0;
    int32_t balanceLevel = 0;
    bool ready = false;
    IDirectSound* soundDevice = nullptr;
    IDirectSoundBuffer* buffer = nullptr;

    DirectSoundCreator createDirectSound = SystemDirectSoundCreate;
    WaveSource findWave = FindModuleWave;
};
