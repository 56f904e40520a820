// The whole application (host, scene, sound) over many device losses and refused
// passwords, on doubles that count every live Direct3D and DirectSound object:
// each cycle must give back what it took, and the end must leave nothing alive.
//
// Every rebuild of the scene costs about a seventh of a second under Wine, so the
// test run does 300 and 100 cycles; the long run sets VELMARIS_LOST_CYCLES=10000
// and VELMARIS_PASSWORD_CYCLES=1000 (docs/performance.md).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/win_derud_screensaver.h"
#include "host/win_monitor_api.h"
#include "tests/doubles/fake_d3d8.h"
#include "tests/doubles/fake_dsound.h"
#include "tests/doubles/fake_monitors.h"
#include "tests/doubles/recording_device_scene.h"
#include "tests/host/support/win_host_access.h"

// Bytes the program's C++ code holds right now: every operator new of this test
// program is counted, the saver's code among them.
namespace {
long long heldBytes = 0;
constexpr size_t kHeader = 16;  // keeps the caller's block aligned as new's own
}  // namespace

namespace {
// Out of line and through integers, so that the compiler does not pair these with
// the replaced operators' callers.
__attribute__((noinline)) void* CountedAllocate(size_t size) {
    const uintptr_t block = reinterpret_cast<uintptr_t>(std::malloc(size + kHeader));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    heldBytes += static_cast<long long>(size);
    return reinterpret_cast<void*>(block + kHeader);
}
__attribute__((noinline)) void CountedFree(void* pointer) {
    if (!pointer) return;
    const uintptr_t block = reinterpret_cast<uintptr_t>(pointer) - kHeader;
    heldBytes -= static_cast<long long>(*reinterpret_cast<size_t*>(block));
    std::free(reinterpret_cast<void*>(block));
}
}  // namespace

void* operator new(size_t size) { return CountedAllocate(size); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete(void* pointer, size_t) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, size_t) noexcept { operator delete(pointer); }

namespace {

const char TestKeyPath[] = "Software\\Velmaris Tests\\Long cycles";

int CycleCount(const char* variable, int fallback) {
    const char* text = std::getenv(variable);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// Default-pool vertex buffers alive: Direct3D 8 refuses Reset while any exists.
int liveDefaultBuffers = 0;

class CountedDefaultBuffer : public fakes::MemoryVertexBuffer8 {
public:
    CountedDefaultBuffer(IDirect3DDevice8* device, const D3DVERTEXBUFFER_DESC& description)
        : fakes::MemoryVertexBuffer8(IID_IDirect3DVertexBuffer8, device, description) {
        ++liveDefaultBuffers;
    }

protected:
    ~CountedDefaultBuffer() override { --liveDefaultBuffers; }
};

// The scene's recording device, with Reset as strict as Direct3D's.
class StrictResetDevice : public fakes::SceneRecordingDevice {
public:
    using SceneRecordingDevice::SceneRecordingDevice;
    int refusedResets = 0;

    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer8** buffer) override {
        if (pool != D3DPOOL_DEFAULT || !buffer || length == 0)
            return SceneRecordingDevice::CreateVertexBuffer(length, usage, fvf, pool, buffer);
        D3DVERTEXBUFFER_DESC desc = {};
        desc.Format = D3DFMT_VERTEXDATA;
        desc.Type = D3DRTYPE_VERTEXBUFFER;
        desc.Usage = usage;
        desc.Pool = pool;
        desc.Size = length;
        desc.FVF = fvf;
        *buffer = new CountedDefaultBuffer(this, desc);
        return D3D_OK;
    }
    // The runtime drops the device's own bindings first; what the application still
    // holds in the default pool then makes the reset fail.
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* presentation) override {
        std::vector<UINT> bound;
        for (const auto& stream : streams) bound.push_back(stream.first);
        for (UINT n : bound) SetStreamSource(n, nullptr, 0);
        SetIndices(nullptr, 0);
        if (liveDefaultBuffers != 0) {
            ++refusedResets;
            return D3DERR_INVALIDCALL;
        }
        return SceneRecordingDevice::Reset(presentation);
    }
};

// A mono 16-bit wave of 64 sample bytes in place of the surf resource.
bool SmallWave(int, const void** bytes, DWORD* size) {
    static const std::vector<uint8_t> wave = [] {
        std::vector<uint8_t> b(44 + 64, 0);
        const uint8_t header[44] = {'R', 'I', 'F', 'F', 100, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16,  0,   0,   0,   1,   0, 1, 0, 0x11, 0x2B, 0, 0, 0x22, 0x56, 0, 0,
                                    2,   0,   16,  0,   'd', 'a', 't', 'a', 64, 0, 0, 0};
        std::memcpy(b.data(), header, sizeof(header));
        return b;
    }();
    *bytes = wave.data();
    *size = static_cast<DWORD>(wave.size());
    return true;
}

int LiveSoundObjects() {
    int live = 0;
    for (const auto& device : TheFakeSound().devices) live += device->released ? 0 : 1;
    for (const auto& buffer : TheFakeSound().buffers) live += buffer->released ? 0 : 1;
    return live;
}

int refusals = 0;
BOOL WINAPI RefusePassword(HWND) {
    ++refusals;
    return FALSE;
}

class CycleApp : public HostAccess<CDerudScreensaver> {
public:
    using CD3DScreensaver::AnimateErrorBoxes;
    using CD3DScreensaver::DeleteAdapterRecords;
    using CD3DScreensaver::EndSaver;
    using CD3DScreensaver::OpenSoundChannel;
    using CD3DScreensaver::OpenWindows;
    using CD3DScreensaver::ReleaseUnits;
    using CD3DScreensaver::RenderFrame;
    using CD3DScreensaver::RequestEnd;
    using CD3DScreensaver::ScanAdapters;
    using CD3DScreensaver::ScanMonitors;
    using CD3DScreensaver::SetUpUnits;
    using CD3DScreensaver::StartScene;
};

void DrainMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) DispatchMessageA(&message);
    }
}

class LongCyclesTest : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKeyPath);
        TheFakeSound().Reset();
        liveDefaultBuffers = 0;
        refusals = 0;
        fakes::FakeDisplayDevice display;
        display.name = "\\\\.\\DISPLAY1";
        display.description = "Scheda 1";
        display.monitorName = "Monitor 1";
        display.flags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
        display.rect = RECT{0, 0, 800, 600};
        display.work = display.rect;
        fakes::InstallFakeDisplays({display});
        static MonitorFunctions table;
        table = fakes::FakeMonitorTable();
        SetMonitorFunctionsForTesting(&table);
    }
    void TearDown() override {
        ResetMonitorApi();
        DrainMessages();
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKeyPath);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velmaris Tests");
    }

    // The saver as its loop starts it, full screen on the one fake monitor, the
    // surf playing on the DirectSound double.
    void Start(CycleApp& app, bool failCreates = false) {
        std::strcpy(app.registryKeyPath, TestKeyPath);
        app.instance = GetModuleHandleA(nullptr);
        app.soundChannel.UseDirectSound(FakeDirectSoundCreate);
        app.soundChannel.UseWaveSource(SmallWave);
        app.runMode = FullScreen;
        app.ScanMonitors();
        ASSERT_GE(app.OpenWindows(), 0);
        // Beyond the real screen, out of the way of anything else on the display.
        for (int i = 0; i < app.displays.monitorCount; ++i)
            if (app.displays.monitors[i].window)
                SetWindowPos(app.displays.monitors[i].window, nullptr, 4000, 0, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        auto* direct3D = new fakes::FakeDirect3D8({fakes::TypicalAdapter("Adattatore 1", fakes::FakeMonitorHandle(0))});
        direct3D->deviceFactory = [](fakes::FakeDirect3D8* parent, const fakes::CreateDeviceCall& call, int serial) {
            return static_cast<fakes::FakeDevice8*>(new StrictResetDevice(parent, call, serial));
        };
        direct3D->failAllCreates = failCreates;
        app.direct3D = direct3D;
        ASSERT_GE(app.ScanAdapters(), 0);
        app.volume = 80;
        app.balance = 51;
        app.mute = 0;
        app.OpenSoundChannel();
        ASSERT_GE(app.StartScene(), 0);
        ASSERT_GE(app.SetUpUnits(), 0);
        if (failCreates) return;
        ASSERT_EQ(app.displays.unitCount, 1);
        ASSERT_FALSE(app.error.mode) << std::hex << app.error.code;
        app.RenderFrame();
    }
    StrictResetDevice* Device(CycleApp& app) { return static_cast<StrictResetDevice*>(app.displays.units[0].device); }

    // The end as a user's key gives it, then the object destroyed as the entry does.
    void Finish(std::unique_ptr<CycleApp>& app) {
        app->password.verify = nullptr;
        app->RequestEnd();
        // Execute's clean-up: the adapter records and the Direct3D object.
        app->DeleteAdapterRecords();
        if (app->direct3D) {
            app->direct3D->Release();
            app->direct3D = nullptr;
        }
        for (int i = 0; i < MaxMonitors; ++i) {
            HWND window = app->displays.monitors[i].window;
            if (window && IsWindow(window)) DestroyWindow(window);
        }
        DrainMessages();
        app.reset();
    }
};

TEST_F(LongCyclesTest, LostAndResetDevicesGiveBackEverythingTheyTake) {
    const int cycles = CycleCount("VELMARIS_LOST_CYCLES", 300);
    auto app = std::make_unique<CycleApp>();
    ASSERT_NO_FATAL_FAILURE(Start(*app));
    StrictResetDevice* device = Device(*app);
    ASSERT_NE(device, nullptr);
    const int livePerFrame = fakes::LiveObjectCount();
    const int liveSound = LiveSoundObjects();
    ASSERT_GT(liveSound, 0) << "the surf does not play";
    const int drawsPerFrame = static_cast<int>(device->draws.size());
    ASSERT_GT(drawsPerFrame, 0) << "the scene draws nothing";
    int presents = device->presentCount;
    for (int i = 0; i < cycles; ++i) {
        device->script.cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
        app->RenderFrame();  // lost: nothing is presented
        ASSERT_EQ(device->presentCount, presents) << "cycle " << i;
        device->draws.clear();
        device->calls.clear();
        static_cast<fakes::FakeDirect3D8*>(app->direct3D)->log->Clear();  // the double's own records
        app->RenderFrame();  // reset, restored, drawn and presented again
        ASSERT_EQ(device->refusedResets, 0) << "cycle " << i << ": " << liveDefaultBuffers
                                            << " default-pool buffers outlived ReleaseVolatileResources";
        ASSERT_FALSE(app->error.mode) << "cycle " << i << ": error " << std::hex << app->error.code;
        ASSERT_EQ(device->resetCount, i + 1);
        ASSERT_EQ(device->presentCount, ++presents);
        ASSERT_EQ(static_cast<int>(device->draws.size()), drawsPerFrame) << "cycle " << i << ": the picture changed";
        ASSERT_EQ(fakes::LiveObjectCount(), livePerFrame) << "cycle " << i << ": objects grew";
        ASSERT_EQ(LiveSoundObjects(), liveSound) << "cycle " << i << ": sound objects changed";
    }
    Finish(app);
    EXPECT_EQ(fakes::LiveObjectCount(), 0) << "Direct3D objects left alive";
    EXPECT_EQ(LiveSoundObjects(), 0) << "DirectSound objects left alive";
    EXPECT_EQ(liveDefaultBuffers, 0);
}

TEST_F(LongCyclesTest, FramesKeepNoMemory) {
    auto app = std::make_unique<CycleApp>();
    ASSERT_NO_FATAL_FAILURE(Start(*app));
    auto* direct3D = static_cast<fakes::FakeDirect3D8*>(app->direct3D);
    auto frame = [&] {
        app->RenderFrame();
        StrictResetDevice* device = Device(*app);  // the double's own records go
        device->draws.clear();
        device->calls.clear();
        device->constantWrites.clear();
        device->transformWrites.clear();
        direct3D->log->Clear();
    };
    for (int i = 0; i < 200; ++i) frame();
    const long long before = heldBytes;
    const int frames = CycleCount("VELMARIS_FRAMES", 3000);
    for (int i = 0; i < frames; ++i) frame();
    EXPECT_EQ(heldBytes, before) << frames << " frames";
    Finish(app);
}

TEST_F(LongCyclesTest, ADeviceThatCannotBeCreatedShowsTheErrorAndLeavesNothing) {
    auto app = std::make_unique<CycleApp>();
    ASSERT_NO_FATAL_FAILURE(Start(*app, true));
    EXPECT_TRUE(app->error.mode);
    EXPECT_EQ(app->error.code, ResultDeviceCreationFailed);
    EXPECT_EQ(app->displays.unitCount, 0);
    for (int i = 0; i < 100; ++i) app->AnimateErrorBoxes();  // the drifting message
    Finish(app);
    EXPECT_EQ(fakes::LiveObjectCount(), 0);
    EXPECT_EQ(LiveSoundObjects(), 0);
}

TEST_F(LongCyclesTest, RefusedPasswordsRebuildTheSceneAndLeaveNothingBehind) {
    const int cycles = CycleCount("VELMARIS_PASSWORD_CYCLES", 100);
    auto app = std::make_unique<CycleApp>();
    ASSERT_NO_FATAL_FAILURE(Start(*app));
    const int livePerFrame = fakes::LiveObjectCount();
    const int liveSound = LiveSoundObjects();
    const int drawsPerFrame = static_cast<int>(Device(*app)->draws.size());
    app->password.windowsFamilyPlatform = true;
    app->password.verify = RefusePassword;
    for (int i = 0; i < cycles; ++i) {
        static_cast<fakes::FakeDirect3D8*>(app->direct3D)->log->Clear();  // the double's own records
        app->RequestEnd();  // asks, is refused, resumes on a new device
        ASSERT_EQ(refusals, i + 1);
        ASSERT_FALSE(app->error.mode) << "cycle " << i << ": error " << std::hex << app->error.code;
        StrictResetDevice* device = Device(*app);
        ASSERT_NE(device, nullptr) << "cycle " << i;
        ASSERT_EQ(app->mouseMoveCount, 0u);
        app->RenderFrame();
        ASSERT_EQ(device->presentCount, 1) << "cycle " << i;
        ASSERT_EQ(static_cast<int>(device->draws.size()), drawsPerFrame) << "cycle " << i << ": the picture changed";
        ASSERT_EQ(fakes::LiveObjectCount(), livePerFrame) << "cycle " << i << ": objects grew";
        ASSERT_EQ(LiveSoundObjects(), liveSound) << "cycle " << i << ": sound objects changed";
    }
    Finish(app);
    EXPECT_EQ(fakes::LiveObjectCount(), 0) << "Direct3D objects left alive";
    EXPECT_EQ(LiveSoundObjects(), 0) << "DirectSound objects left alive";
}

}  // namespace
