/*
 * Plays one wave resource as an endless loop through a DirectSound buffer. Open makes the device
 * and must succeed before PlayLoop has any effect; PlayLoop then finds the resource's bytes,
 * checks the header, copies the samples into a new buffer and starts it. The two levels are stored
 * in the channel as well as sent to the buffer, so they outlast each replacement. Failures come
 * back as null or false and end in silence.
 */
#include "sound/win_sound_channel.h"

#include <cstring>

#include "platform/win_system_library.h"

HRESULT WINAPI SystemDirectSoundCreate(LPCGUID device, LPDIRECTSOUND* object, LPUNKNOWN outer) {
    // The static initialiser runs once, so a failed load is remembered too and later calls return
    // DSERR_NODRIVER without trying again.
    static const auto create = [] {
        HMODULE dsound = LoadSystemLibrary("dsound.dll");
        return dsound ? reinterpret_cast<decltype(&DirectSoundCreate)>(
                            reinterpret_cast<void*>(GetProcAddress(dsound, "DirectSoundCreate")))
                      : nullptr;
    }();
    if (object) *object = nullptr;
    return create ? create(device, object, outer) : DSERR_NODRIVER;
}

bool FindModuleWave(int resourceId, const void** bytes, DWORD* size) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), "DDS");
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return false;
    *bytes = data;
    *size = SizeofResource(module, found);
    return true;
}

void DescribeWave(const WaveLayout& layout, WAVEFORMATEX* format, DSBUFFERDESC* description) {
    *format = WAVEFORMATEX{};
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = layout.channels;
    format->nSamplesPerSec = layout.samplesPerSecond;
    format->nAvgBytesPerSec = layout.averageBytesPerSecond;
    format->nBlockAlign = layout.blockAlign;
    format->wBitsPerSample = layout.bitsPerSample;

    *description = DSBUFFERDESC{};
    description->dwSize = sizeof(DSBUFFERDESC);
    // SetVolume and SetPan work only on a buffer created with these control flags.
    description->dwFlags = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    description->dwBufferBytes = layout.dataSize;
    description->lpwfxFormat = format;
}

SoundChannel::~SoundChannel() { ReleaseAll(); }

void SoundChannel::ReleaseAll() {
    // The buffer first: releasing it stops it, and it belongs to the device object.
    if (buffer) {
        buffer->Release();
        buffer = nullptr;
    }
    if (soundDevice) {
        soundDevice->Release();
        soundDevice = nullptr;
    }
    ready = false;
}

void SoundChannel::Open(HWND window, int32_t volume, int32_t balance) {
    ReleaseAll();
    IDirectSound* device = nullptr;
    if (FAILED(createDirectSound(nullptr, &device, nullptr)) || !device) return;
    soundDevice = device;
    // On failure the device stays held but ready stays false, so PlayLoop does nothing; the next
    // Open or the destructor releases it.
    if (FAILED(soundDevice->SetCooperativeLevel(window, DSSCL_NORMAL))) return;
    ready = true;
    SetVolumeLevel(volume);
    SetBalanceLevel(balance);
}

void SoundChannel::SetVolumeLevel(int32_t level) {
    volumeLevel = level;
    // Level 100 sends 0, full volume, and level 50 sends -1500, which is 15 dB quieter.
    if (buffer) buffer->SetVolume(VolumeForLevel(level));
}

void SoundChannel::SetBalanceLevel(int32_t level) {
    balanceLevel = level;
    // Level 50 sends 0, the centre; level 75 sends 2500, which quietens the left side by 25 dB.
    if (buffer) buffer->SetPan(PanForLevel(level));
}

void SoundChannel::PlayLoop(int resourceId, bool holdOff) {
    if (!ready) return;
    IDirectSoundBuffer* fresh = CreateWaveBuffer(resourceId);
    if (buffer) buffer->Release();
    // A failed load stores null here, so the previous sound ends rather than carrying on.
    buffer = fresh;
    // A new buffer starts at DirectSound's own defaults, so the stored levels are sent again
    // before playback.
    SetVolumeLevel(volumeLevel);
    SetBalanceLevel(balanceLevel);
    if (!holdOff && buffer) buffer->Play(0, 0, DSBPLAY_LOOPING);
}

void SoundChannel::SetStopped(bool stop) {
    if (!buffer) return;
    if (stop) {
        buffer->Stop();
    } else {
        buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
}

IDirectSoundBuffer* SoundChannel::CreateWaveBuffer(int resourceId) {
    if (!ready || !soundDevice) return nullptr;
    const void* bytes = nullptr;
    DWORD size = 0;
    if (!findWave || !findWave(resourceId, &bytes, &size) || !bytes) return nullptr;

    WaveLayout layout;
    // A layout that passes guarantees dataSize bytes after the header, which the copy below
    // depends on.
    if (ReadWaveLayout(static_cast<const uint8_t*>(bytes), size, &layout) != WaveProblem::None) return nullptr;
    WAVEFORMATEX format;
    DSBUFFERDESC description;
    DescribeWave(layout, &format, &description);

    IDirectSoundBuffer* created = nullptr;
    if (FAILED(soundDevice->CreateSoundBuffer(&description, &created, nullptr)) || !created) return nullptr;

    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    if (FAILED(created->Lock(0, layout.dataSize, &first, &firstBytes, &second, &secondBytes, 0)) || !first) {
        // A buffer that could not be filled is dropped here, so the caller gets null instead of a
        // buffer without the sound.
        created->Release();
        return nullptr;
    }
    // A lock of the whole buffer from 0 has no second region; never copy more than
    // was locked nor more than the resource holds.
    const DWORD copyBytes = firstBytes < layout.dataSize ? firstBytes : layout.dataSize;
    memcpy(first, static_cast<const uint8_t*>(bytes) + WaveHeaderSize, copyBytes);
    created->Unlock(first, firstBytes, second, secondBytes);
    return created;
}
