// A test double of the DirectSound interfaces the sound channel uses. Every object
// it makes stays inspectable after its last Release, until FakeSound::Reset.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FakeSoundBuffer : public IDirectSoundBuffer {
public:
    explicit FakeSoundBuffer(const DSBUFFERDESC& description);

    // What was done to the buffer.
    DSBUFFERDESC description;
    WAVEFORMATEX format;
    std::vector<uint8_t> data;
    std::vector<LONG> volumes;
    std::vector<LONG> pans;
    std::vector<DWORD> playFlags;  // one entry per Play
    int stops = 0;
    bool playing = false;
    bool locked = false;
    ULONG references = 1;
    bool released = false;

    HRESULT lockResult = DS_OK;  // set before the channel locks it (see FakeSound)

    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetCaps)(LPDSBCAPS) override;
    STDMETHOD(GetCurrentPosition)(LPDWORD, LPDWORD) override;
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override;
    STDMETHOD(GetVolume)(LPLONG) override;
    STDMETHOD(GetPan)(LPLONG) override;
    STDMETHOD(GetFrequency)(LPDWORD) override;
    STDMETHOD(GetStatus)(LPDWORD) override;
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override;
    STDMETHOD(Lock)(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override;
    STDMETHOD(Play)(DWORD, DWORD, DWORD) override;
    STDMETHOD(SetCurrentPosition)(DWORD) override;
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX) override;
    STDMETHOD(SetVolume)(LONG) override;
    STDMETHOD(SetPan)(LONG) override;
    STDMETHOD(SetFrequency)(DWORD) override;
    STDMETHOD(Stop)() override;
    STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override;
    STDMETHOD(Restore)() override;
};

class FakeDirectSound : public IDirectSound {
public:
    HWND cooperativeWindow = nullptr;
    DWORD cooperativeLevel = 0;
    ULONG references = 1;
    bool released = false;

    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC, LPLPDIRECTSOUNDBUFFER, IUnknown*) override;
    STDMETHOD(GetCaps)(LPDSCAPS) override;
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER, LPLPDIRECTSOUNDBUFFER) override;
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override;
    STDMETHOD(Compact)() override;
    STDMETHOD(GetSpeakerConfig)(LPDWORD) override;
    STDMETHOD(SetSpeakerConfig)(DWORD) override;
    STDMETHOD(Initialize)(LPCGUID) override;
};

// The double's process-wide state: what to answer, and everything made so far.
struct FakeSound {
    HRESULT createResult = DS_OK;       // DirectSoundCreate
    HRESULT cooperativeResult = DS_OK;  // SetCooperativeLevel
    HRESULT bufferResult = DS_OK;       // CreateSoundBuffer
    HRESULT lockResult = DS_OK;         // Lock, for every buffer made from now on

    std::vector<std::unique_ptr<FakeDirectSound>> devices;
    std::vector<std::unique_ptr<FakeSoundBuffer>> buffers;
    std::vector<std::string> releases;  // "buffer 0", "device 0" in the order of final releases

    // Only while no channel holds one of the objects made so far.
    void Reset() { *this = FakeSound{}; }
    FakeSoundBuffer* LastBuffer() { return buffers.empty() ? nullptr : buffers.back().get(); }
};

FakeSound& TheFakeSound();

// Stands in for DirectSoundCreate.
HRESULT WINAPI FakeDirectSoundCreate(LPCGUID device, LPDIRECTSOUND* object, LPUNKNOWN outer);
