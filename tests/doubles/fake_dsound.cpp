/*
 * Plays the part of DirectSound in memory: a create call hands out a device, the device hands out
 * buffers, and both keep a record that a test can read back. One static FakeSound holds the
 * answers to give and owns every object made, so a final Release marks and logs the object but
 * does not delete it. Each result code must be set before the call it governs. Sample data is
 * written between Lock and Unlock, and Play is refused while the lock is held.
 */
#include "fake_dsound.h"

#include <cstring>

FakeSound& TheFakeSound() {
    static FakeSound state;
    return state;
}

namespace {

// Searches by address. The index is the creation order, because objects are only appended until a
// Reset, and it becomes the number in release entries such as "buffer 1".
template <typename T>
int IndexOf(const std::vector<std::unique_ptr<T>>& list, const T* object) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object) return static_cast<int>(i);
    return -1;
}

}  // namespace

HRESULT WINAPI FakeDirectSoundCreate(LPCGUID, LPDIRECTSOUND* object, LPUNKNOWN) {
    FakeSound& fake = TheFakeSound();
    *object = nullptr;
    if (FAILED(fake.createResult)) return fake.createResult;
    // Holding each object through a unique_ptr keeps its address fixed when the vector grows, so
    // pointers handed out earlier stay valid.
    fake.devices.push_back(std::make_unique<FakeDirectSound>());
    *object = fake.devices.back().get();
    return DS_OK;
}

// FakeDirectSound

HRESULT FakeDirectSound::QueryInterface(REFIID, void** object) {
    *object = nullptr;
    return E_NOINTERFACE;
}
ULONG FakeDirectSound::AddRef() { return ++references; }
ULONG FakeDirectSound::Release() {
    // The count starts at 1 for the creator, so one AddRef means two Releases before this branch
    // runs.
    if (--references == 0) {
        released = true;
        FakeSound& fake = TheFakeSound();
        fake.releases.push_back("device " + std::to_string(IndexOf(fake.devices, this)));
    }
    return references;
}
HRESULT FakeDirectSound::CreateSoundBuffer(LPCDSBUFFERDESC description, LPLPDIRECTSOUNDBUFFER buffer, IUnknown*) {
    FakeSound& fake = TheFakeSound();
    *buffer = nullptr;
    if (FAILED(fake.bufferResult)) return fake.bufferResult;
    // The constructor dereferences lpwfxFormat, so a description without a format has to be turned
    // away first.
    if (!description || description->dwSize != sizeof(DSBUFFERDESC) || !description->lpwfxFormat)
        return DSERR_INVALIDPARAM;
    fake.buffers.push_back(std::make_unique<FakeSoundBuffer>(*description));
    // The buffer takes its own copy, so a later change to the shared lockResult does not reach it;
    // set the buffer's own field instead.
    fake.buffers.back()->lockResult = fake.lockResult;
    *buffer = fake.buffers.back().get();
    return DS_OK;
}
HRESULT FakeDirectSound::GetCaps(LPDSCAPS) { return DSERR_UNSUPPORTED; }
HRESULT FakeDirectSound::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPLPDIRECTSOUNDBUFFER) { return DSERR_UNSUPPORTED; }
HRESULT FakeDirectSound::SetCooperativeLevel(HWND window, DWORD level) {
    // Stored before the result is returned, so a refused call still leaves its arguments to
    // inspect.
    cooperativeWindow = window;
    cooperativeLevel = level;
    return TheFakeSound().cooperativeResult;
}
HRESULT FakeDirectSound::Compact() { return DS_OK; }
HRESULT FakeDirectSound::GetSpeakerConfig(LPDWORD) { return DSERR_UNSUPPORTED; }
HRESULT FakeDirectSound::SetSpeakerConfig(DWORD) { return DSERR_UNSUPPORTED; }
HRESULT FakeDirectSound::Initialize(LPCGUID) { return DSERR_ALREADYINITIALIZED; }

// FakeSoundBuffer

FakeSoundBuffer::FakeSoundBuffer(const DSBUFFERDESC& d) : description(d), format(*d.lpwfxFormat) {
    // The copied description still points at the caller's format, which may not outlive the call,
    // so it is redirected to the buffer's own copy.
    description.lpwfxFormat = &format;
    // A nonzero fill lets a test tell bytes that were never written from bytes written as zero.
    data.assign(d.dwBufferBytes, 0xCD);
}

HRESULT FakeSoundBuffer::QueryInterface(REFIID, void** object) {
    *object = nullptr;
    return E_NOINTERFACE;
}
ULONG FakeSoundBuffer::AddRef() { return ++references; }
ULONG FakeSoundBuffer::Release() {
    if (--references == 0) {
        released = true;
        playing = false;  // the final release stops a buffer
        FakeSound& fake = TheFakeSound();
        fake.releases.push_back("buffer " + std::to_string(IndexOf(fake.buffers, this)));
    }
    return references;
}
HRESULT FakeSoundBuffer::GetCaps(LPDSBCAPS) { return DSERR_UNSUPPORTED; }
HRESULT FakeSoundBuffer::GetCurrentPosition(LPDWORD, LPDWORD) { return DSERR_UNSUPPORTED; }
HRESULT FakeSoundBuffer::GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) { return DSERR_UNSUPPORTED; }
// Reads back the last value set. With none set it gives 0, which in DirectSound means full volume,
// and for GetPan the centre.
HRESULT FakeSoundBuffer::GetVolume(LPLONG volume) {
    *volume = volumes.empty() ? 0 : volumes.back();
    return DS_OK;
}
HRESULT FakeSoundBuffer::GetPan(LPLONG pan) {
    *pan = pans.empty() ? 0 : pans.back();
    return DS_OK;
}
HRESULT FakeSoundBuffer::GetFrequency(LPDWORD) { return DSERR_UNSUPPORTED; }
// A playing buffer is reported as looping whatever flags Play received; look in playFlags for
// those.
HRESULT FakeSoundBuffer::GetStatus(LPDWORD status) {
    *status = playing ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
}
HRESULT FakeSoundBuffer::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) { return DSERR_ALREADYINITIALIZED; }
HRESULT FakeSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                              LPDWORD secondBytes, DWORD) {
    if (FAILED(lockResult)) return lockResult;
    // Only one lock at a time, starting at the beginning. For a 1000-byte buffer, offset 0 with
    // 1000 bytes succeeds, while 1001 bytes or offset 4 is refused.
    if (locked || offset != 0 || bytes > data.size()) return DSERR_INVALIDPARAM;
    locked = true;
    *first = data.data();
    *firstBytes = bytes;
    // A lock from offset 0 never wraps round the end, so the second region is always empty and
    // callers may pass null for it.
    if (second) *second = nullptr;
    if (secondBytes) *secondBytes = 0;
    return DS_OK;
}
HRESULT FakeSoundBuffer::Play(DWORD, DWORD, DWORD flags) {
    if (locked) return DSERR_INVALIDCALL;
    playFlags.push_back(flags);
    playing = true;
    return DS_OK;
}
HRESULT FakeSoundBuffer::SetCurrentPosition(DWORD) { return DS_OK; }
HRESULT FakeSoundBuffer::SetFormat(LPCWAVEFORMATEX) { return DSERR_INVALIDCALL; }
HRESULT FakeSoundBuffer::SetVolume(LONG volume) {
    volumes.push_back(volume);
    return DS_OK;
}
HRESULT FakeSoundBuffer::SetPan(LONG pan) {
    pans.push_back(pan);
    return DS_OK;
}
HRESULT FakeSoundBuffer::SetFrequency(DWORD) { return DS_OK; }
HRESULT FakeSoundBuffer::Stop() {
    // Counts every call, including one on a buffer that is not playing.
    ++stops;
    playing = false;
    return DS_OK;
}
HRESULT FakeSoundBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD) {
    // The caller wrote straight into data, so there is nothing to copy back and the arguments are
    // ignored.
    if (!locked) return DSERR_INVALIDCALL;
    locked = false;
    return DS_OK;
}
HRESULT FakeSoundBuffer::Restore() { return DS_OK; }
