// Display units against fake monitors and a fake Direct3D: which units exist, the
// device and mode each gets, the fall-back to smaller modes and its write-back,
// the order of the application's hooks, and the release of everything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/win_monitor_api.h"
#include "tests/doubles/fake_d3d8.h"
#include "tests/doubles/fake_monitors.h"
#include "tests/host/support/win_recording_saver.h"

using fakes::FakeAdapter;
using fakes::FakeDirect3D8;
using fakes::FakeDisplayDevice;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using hostw::RecordingSaver;

// The whole tree under this key is deleted before and after each test, so nothing worth keeping
// may be stored here.
const char TestKeyPath[] = "Software\\Velmaris Tests\\Display units";

// Numbers count from 1, as in the device names. The work area equals the full rectangle, so no
// part of the monitor is taken by a taskbar.
FakeDisplayDevice Display(int n, RECT rect, bool primary) {
    FakeDisplayDevice d;
    d.name = "\\\\.\\DISPLAY" + std::to_string(n);
    d.description = "Adapter " + std::to_string(n);
    d.flags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
    d.monitorName = "Monitor";
    d.rect = rect;
    d.work = rect;
    return d;
}

// False when the key or the value is missing, and also when the value is not a REG_DWORD, because
// the type filter makes the call fail.
bool ReadDword(const char* subkey, const char* name, DWORD* value) {
    const std::string path = std::string(TestKeyPath) + "\\" + subkey;
    DWORD size = sizeof(*value);
    return RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, value, &size) ==
           ERROR_SUCCESS;
}

// Any failure to open counts as absent, so a true result is the stronger answer of the two.
bool KeyExists(const char* subkey) {
    const std::string path = std::string(TestKeyPath) + "\\" + subkey;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Two monitors side by side: a primary of 1024 x 768 and one of 1280 x 1024 to its right. A test
// gives the saver a fake Direct3D, scans it, adjusts the adapter records if it needs to, and calls
// SetUpUnits. It must finish with ReleaseUnits and ReleaseFake, in that order, or the live object
// count in TearDown will not match.
class DisplayUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A run that was cut short may have left keys behind, which would spoil the checks that
        // nothing was written.
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKeyPath);
        // Taken before the test makes its first fake object; TearDown compares against it.
        liveBefore = fakes::LiveObjectCount();
        fakes::InstallFakeDisplays({Display(1, {0, 0, 1024, 768}, true), Display(2, {1024, 0, 2304, 1024}, false)});
        // The table is a member because its address is handed over; it stays in place until
        // ResetMonitorApi in TearDown.
        table = fakes::FakeMonitorTable();
        SetMonitorFunctionsForTesting(&table);
        saver = &holder.emplace();
        strcpy(saver->registryKeyPath, TestKeyPath);
        saver->runMode = FullScreen;
        // Needs the fake monitor functions installed, and fills the monitor count that the loop
        // below runs on.
        saver->ScanMonitors();
        for (int m = 0; m < saver->displays.monitorCount; ++m) {
            // These plain windows take the place of OpenWindows. They start hidden, at 10 x 10
            // pixels in the corner, so a window later found at 1024 to 2304 shows that it was
            // moved over its monitor.
            saver->displays.monitors[m].window =
                CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            windows.push_back(saver->displays.monitors[m].window);
        }
        // The first monitor's window doubles as the main window, which the tests expect as the
        // focus window of every full-screen device.
        saver->mainWindow = windows[0];
    }
    void TearDown() override {
        // The saver goes first, while the windows it refers to still exist. The object count is
        // compared last, when both the test and the saver should have let go of everything.
        holder.reset();
        saver = nullptr;
        for (HWND w : windows) DestroyWindow(w);
        ResetMonitorApi();
        RegDeleteTreeA(HKEY_CURRENT_USER, TestKeyPath);
        EXPECT_EQ(fakes::LiveObjectCount(), liveBefore) << "a fake Direct3D object was left alive";
    }

    // The saver takes the object's first reference; the test keeps a second one so
    // it can look at the log after the saver let go.
    FakeDirect3D8* Give(std::vector<FakeAdapter> adapters) {
        d3d = new FakeDirect3D8(std::move(adapters));
        d3d->AddRef();
        // A plain pointer assignment hands over the first reference, with no AddRef for the saver.
        // After ReleaseUnits has cleared the pointer, handing the same object over again needs an
        // AddRef.
        saver->direct3D = d3d;
        return d3d;
    }
    FakeDirect3D8* GiveTwoAdapters() {
        return Give({fakes::TypicalAdapter("First", fakes::FakeMonitorHandle(0)),
                     fakes::TypicalAdapter("Second", fakes::FakeMonitorHandle(1))});
    }
    // ASSERT_EQ in a helper returns from the helper alone: a failed scan is recorded, but the
    // calling test runs on.
    void Scan() { ASSERT_EQ(saver->ScanAdapters(), ResultOk); }
    // Drops the test's own reference; true when the saver had released its own.
    bool ReleaseFake() {
        // This may destroy the object, so the log, the create calls and the device list have to be
        // checked before.
        const ULONG left = d3d->Release();
        d3d = nullptr;
        return left == 0;
    }
    // Takes a unit index, not an adapter index; the two differ once an adapter has been left
    // without a unit.
    const D3DPRESENT_PARAMETERS& Parameters(int unit) { return saver->displays.units[unit].presentParameters; }

    // The saver of the test; emplaced in SetUp, so that each test starts afresh.
    std::optional<RecordingSaver> holder;
    // Points into holder, so it is valid from SetUp until TearDown resets the optional.
    RecordingSaver* saver = nullptr;
    FakeDirect3D8* d3d = nullptr;
    MonitorFunctions table = {};
    // Copies of the window handles, kept apart from the saver so that TearDown can destroy the
    // windows after the saver is gone.
    std::vector<HWND> windows;
    int liveBefore = 0;
};

TEST_F(DisplayUnitsTest, FullScreenGivesEveryMonitorAUnitAtItsDesktopMode) {
    GiveTwoAdapters();
    // The second adapter gets a desktop mode that matches its monitor, and the same mode is added
    // to those it offers. Both changes come before Scan, which builds the records that set-up
    // works from.
    d3d->adapters[1].desktopMode = fakes::Mode(1280, 1024, D3DFMT_X8R8G8B8);
    d3d->adapters[1].modes.push_back(fakes::Mode(1280, 1024, D3DFMT_X8R8G8B8));
    Scan();
    // Any value but zero will do: it makes the reset by SetUpUnits visible.
    saver->mouseMoveCount = 4;
    // ResultOk does not mean that there are units to draw on. Later tests get it with a unit count
    // of 0 and the reason in error.code, so the error state and the count are checked separately.
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_FALSE(saver->error.mode);
    ASSERT_EQ(saver->displays.unitCount, 2);
    EXPECT_EQ(saver->mouseMoveCount, 0u);
    EXPECT_FALSE(saver->singleWindow);

    for (int u = 0; u < 2; ++u) {
        const DisplayUnit& unit = saver->displays.units[u];
        EXPECT_EQ(unit.adapterIndex, u);
        EXPECT_EQ(unit.monitorIndex, u);
        EXPECT_EQ(unit.deviceType, D3DDEVTYPE_HAL);
        // With no accept function set, the recording saver takes what it is offered, so the pure
        // hardware device is chosen.
        EXPECT_EQ(unit.behaviour, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE));
        EXPECT_TRUE(unit.device != nullptr);
        EXPECT_TRUE(unit.deviceResourcesCreated && unit.volatileResourcesHeld);
        const D3DPRESENT_PARAMETERS& p = unit.presentParameters;
        EXPECT_FALSE(p.Windowed);
        EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
        EXPECT_EQ(p.BackBufferCount, 1u);
        EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
        EXPECT_EQ(p.hDeviceWindow, windows[u]);
        // Zero is D3DPRESENT_RATE_DEFAULT: the driver picks the refresh rate.
        EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
        EXPECT_EQ(p.FullScreen_PresentationInterval, UINT(D3DPRESENT_INTERVAL_ONE));
        EXPECT_FALSE(p.EnableAutoDepthStencil);
        // Both devices share the main window as focus window, while the device window above
        // differs from unit to unit.
        EXPECT_EQ(d3d->createCalls[u].focusWindow, windows[0]);
        EXPECT_EQ(saver->displays.adapters[u]->window, windows[u]);
    }
    EXPECT_EQ(Parameters(0).BackBufferWidth, 1024u);
    EXPECT_EQ(Parameters(1).BackBufferWidth, 1280u);
    EXPECT_EQ(Parameters(1).BackBufferHeight, 1024u);

    // The windows cover their monitors, and the render rectangle covers both.
    RECT r;
    GetWindowRect(windows[1], &r);
    EXPECT_EQ(r.left, 1024);
    EXPECT_EQ(r.right, 2304);
    EXPECT_EQ(r.bottom, 1024);
    EXPECT_EQ(saver->renderRect.left, 0);
    EXPECT_EQ(saver->renderRect.right, 2304);
    // The union takes the larger bottom edge, 1024 of the second monitor rather than 768 of the
    // first.
    EXPECT_EQ(saver->renderRect.bottom, 1024);

    // Each unit's resources are made completely before the next unit's, each with its
    // own device current.
    EXPECT_THAT(saver->Calls(),
                ElementsAre("OnDeviceCreated", "OnDeviceCreated", "SelectUnit 0", "CreateDeviceResources",
                            "AcquireVolatileResources", "SelectUnit 1", "CreateDeviceResources",
                            "AcquireVolatileResources", "DescribeDevices"));
    // Each device appears twice, once for creating the resources and once for acquiring the
    // volatile ones; SelectUnit and DescribeDevices do not record a device.
    EXPECT_THAT(saver->devicesSeen, ElementsAre(saver->displays.units[0].device, saver->displays.units[0].device,
                                                saver->displays.units[1].device, saver->displays.units[1].device));
    EXPECT_NE(saver->displays.units[0].deviceText[0], '\0');

    // Nothing was changed, so nothing is written.
    EXPECT_FALSE(KeyExists("Screen 1"));
    EXPECT_FALSE(KeyExists("Screen 2"));

    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, LeaveBlackAndDisabledHardwareWithoutFallbackGetNoUnit) {
    FakeAdapter hardwareOnly = fakes::TypicalAdapter("Hardware only", fakes::FakeMonitorHandle(1));
    // Without a software type there is nothing to fall back to when hardware is disabled below.
    hardwareOnly.deviceTypes = {fakes::HardwareType()};
    Give({fakes::TypicalAdapter("First", fakes::FakeMonitorHandle(0)), hardwareOnly});
    Scan();

    // The two adapters lose their units in different ways: the first is told to stay black, the
    // second has no permitted device left. Neither counts as an error.
    saver->displays.adapters[0]->leaveBlack = true;
    saver->displays.adapters[1]->disableHardware = true;
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_EQ(saver->displays.unitCount, 0);
    EXPECT_FALSE(saver->error.mode);
    // Set by SetUpUnits itself; the test had set this flag on the first adapter alone.
    EXPECT_TRUE(saver->displays.adapters[1]->leaveBlack);
    EXPECT_TRUE(d3d->createCalls.empty());
    // The windows stay and still cover their monitors.
    RECT r;
    GetWindowRect(windows[1], &r);
    EXPECT_EQ(r.left, 1024);
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, DisabledHardwareFallsBackToTheSoftwareRasterizerAtItsSmallestMode) {
    GiveTwoAdapters();
    Scan();
    saver->displays.adapters[1]->disableHardware = true;
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    ASSERT_EQ(saver->displays.unitCount, 2);
    EXPECT_EQ(saver->displays.units[1].deviceType, D3DDEVTYPE_SW);
    // Index 0 is the hardware device of a typical adapter and index 1 the software rasterizer. The
    // size drops with it: 640 wide in 16 bits instead of the desktop's 1024 in 32 bits.
    EXPECT_EQ(saver->displays.adapters[1]->currentDeviceIndex, 1);
    EXPECT_EQ(Parameters(1).BackBufferWidth, 640u);
    EXPECT_EQ(Parameters(1).BackBufferFormat, D3DFMT_R5G6B5);
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, ASavedModeIsUsedWhenOfferedAndIgnoredWhenNot) {
    GiveTwoAdapters();
    Scan();
    // Written straight into the records, in place of values loaded from the registry. The first
    // choice differs from the desktop mode in both size and format, so using it cannot be mistaken
    // for the default.
    saver->displays.adapters[0]->savedWidth = 800;
    saver->displays.adapters[0]->savedHeight = 600;
    saver->displays.adapters[0]->savedFormat = D3DFMT_R5G6B5;
    saver->displays.adapters[1]->savedWidth = 1600;  // no longer offered
    saver->displays.adapters[1]->savedHeight = 1200;
    saver->displays.adapters[1]->savedFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    ASSERT_EQ(saver->displays.unitCount, 2);
    EXPECT_EQ(Parameters(0).BackBufferWidth, 800u);
    EXPECT_EQ(Parameters(0).BackBufferFormat, D3DFMT_R5G6B5);
    // The refused choice gives way to the desktop mode, 1024 wide in 32 bits.
    EXPECT_EQ(Parameters(1).BackBufferWidth, 1024u);
    EXPECT_EQ(Parameters(1).BackBufferFormat, D3DFMT_X8R8G8B8);
    // One creation per unit: the mode that is not offered was dropped before any device was tried
    // with it.
    EXPECT_EQ(d3d->createCalls.size(), 2u);
    // Passing over a saved mode is not a change to remember, so the stored choice is left as it
    // was.
    EXPECT_FALSE(KeyExists("Screen 1"));
    EXPECT_FALSE(KeyExists("Screen 2"));
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, A32BitFailureStepsDownTo16BitsOfTheSameSizeAndRemembersIt) {
    GiveTwoAdapters();
    // Fails for both adapters, but their lists differ. The first still offers 1024 x 768 in 16
    // bits; the second is cut down to two 32-bit modes, so its next step is 800 x 600.
    d3d->failingModes = {{1024, 768, D3DFMT_X8R8G8B8}};
    d3d->adapters[1].modes = {fakes::Mode(800, 600, D3DFMT_X8R8G8B8), fakes::Mode(1024, 768, D3DFMT_X8R8G8B8)};
    // A recognisable identifier, to be found again in the registry below.
    d3d->adapters[1].identifier.DeviceIdentifier = GUID{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    Scan();
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    ASSERT_EQ(saver->displays.unitCount, 2);
    EXPECT_EQ(Parameters(0).BackBufferWidth, 1024u);
    EXPECT_EQ(Parameters(0).BackBufferFormat, D3DFMT_R5G6B5);
    // Without a 16-bit mode of that size the next smaller mode follows.
    EXPECT_EQ(Parameters(1).BackBufferWidth, 800u);
    // Two tries per adapter: the failing 1024 x 768 in 32 bits, then the mode that works.
    EXPECT_EQ(d3d->createCalls.size(), 4u);

    DWORD width = 0, height = 0, format = 0;
    // The registry names count from 1, so adapter 0 is found under "Screen 1".
    ASSERT_TRUE(ReadDword("Screen 1", "Width", &width));
    ASSERT_TRUE(ReadDword("Screen 1", "Height", &height));
    ASSERT_TRUE(ReadDword("Screen 1", "Format", &format));
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 768u);
    EXPECT_EQ(format, DWORD(D3DFMT_R5G6B5));
    ASSERT_TRUE(ReadDword("Screen 2", "Width", &width));
    EXPECT_EQ(width, 800u);
    GUID id = {};
    DWORD size = sizeof(id);
    const std::string screen2 = std::string(TestKeyPath) + "\\Screen 2";
    // The identifier is stored beside the mode as the 16 raw bytes of the GUID, which ties the
    // saved mode to the adapter it was found for.
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, screen2.c_str(), "Adapter ID", RRF_RT_REG_BINARY, nullptr, &id, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 16u);
    EXPECT_TRUE(IsEqualGUID(id, d3d->adapters[1].identifier.DeviceIdentifier));
    // The record in memory is updated along with the registry. The second set-up below depends on
    // this, as it runs without a new scan.
    EXPECT_EQ(saver->displays.adapters[0]->savedWidth, 1024u);
    EXPECT_EQ(saver->displays.adapters[0]->savedFormat, D3DFMT_R5G6B5);

    // From then on the remembered mode works at once and nothing is written again.
    saver->ReleaseUnits();
    // Deleting the keys makes a second write visible: "Screen 1" would exist again.
    RegDeleteTreeA(HKEY_CURRENT_USER, TestKeyPath);
    // ReleaseUnits cleared the saver's pointer and gave up its reference, so both are restored by
    // hand. The adapter records survive it, which is why no Scan follows.
    saver->direct3D = d3d;
    d3d->AddRef();
    saver->error.mode = false;
    // Cleared so that the count of 2 below stands for one successful try per unit, with no failing
    // one before it.
    d3d->createCalls.clear();
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_EQ(d3d->createCalls.size(), 2u);
    EXPECT_FALSE(KeyExists("Screen 1"));
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, WithoutAKeyPathAChangedModeIsNotWritten) {
    GiveTwoAdapters();
    d3d->failingModes = {{1024, 768, D3DFMT_X8R8G8B8}};
    Scan();
    // The step down to 16 bits still happens, but with no place to store it the saved mode in the
    // record stays unset as well.
    saver->registryKeyPath[0] = '\0';
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_EQ(Parameters(0).BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(saver->displays.adapters[0]->savedWidth, 0u);
    EXPECT_FALSE(KeyExists("Screen 1"));
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, ARefusedNewDeviceIsReleasedAndASmallerModeTried) {
    GiveTwoAdapters();
    Scan();
    int refusals = 1;
    // Refuses the first device and accepts those after it. The counter is captured by reference so
    // that it carries over from call to call.
    saver->onDeviceCreated = [&](IDirect3DDevice8*) { return refusals-- > 0 ? E_FAIL : ResultOk; };
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    ASSERT_EQ(saver->displays.unitCount, 2);
    // A refusal by the application is treated like a failed creation: the first unit moves on from
    // 32 to 16 bits.
    EXPECT_EQ(Parameters(0).BackBufferFormat, D3DFMT_R5G6B5);
    // Three devices were created in all, and one is left for each unit.
    EXPECT_EQ(d3d->devices.size(), 2u);  // the refused one is gone
    EXPECT_EQ(d3d->log->Count("device1.Destroyed"), 1);
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, AMonitorWhoseDeviceCannotBeCreatedLosesItsUnitAndTurnsOnTheErrorState) {
    GiveTwoAdapters();
    // The failure depends on the adapter and not on the mode, so stepping down cannot help the
    // first adapter.
    d3d->createDevice = [](const fakes::CreateDeviceCall& call) {
        return call.adapter == 0 ? D3DERR_OUTOFVIDEOMEMORY : D3D_OK;
    };
    Scan();
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_TRUE(saver->error.mode);
    EXPECT_EQ(saver->error.code, ResultDeviceCreationFailed);
    ASSERT_EQ(saver->displays.unitCount, 1);
    // Units are numbered without gaps: the second adapter moves up to unit 0.
    EXPECT_EQ(saver->displays.units[0].adapterIndex, 1);
    // Every mode of the first adapter was tried, largest first.
    int firstAdapterTries = 0;
    for (const auto& c : d3d->createCalls) firstAdapterTries += c.adapter == 0 ? 1 : 0;
    EXPECT_EQ(firstAdapterTries, 6);
    // In error mode no resources are made; the error display takes over.
    EXPECT_THAT(saver->Calls(), ElementsAre("OnDeviceCreated"));
    // The render rectangle covers the remaining unit alone, so it starts at the second monitor's
    // left edge.
    EXPECT_EQ(saver->renderRect.left, 1024);
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, SingleScreenDrawsOnlyOnThePreferredAdapter) {
    FakeAdapter softwareOnly = fakes::TypicalAdapter("Software", fakes::FakeMonitorHandle(0));
    // The software-only adapter sits on the primary monitor, so choosing the second one shows that
    // hardware counts for more than being primary.
    softwareOnly.deviceTypes = {fakes::SoftwareType()};
    Give({softwareOnly, fakes::TypicalAdapter("Hardware", fakes::FakeMonitorHandle(1))});
    Scan();
    saver->options.singleScreen = true;
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    ASSERT_EQ(saver->displays.unitCount, 1);
    EXPECT_EQ(saver->displays.units[0].adapterIndex, 1);
    // The other adapter is marked to stay black, the same flag that keeps an adapter without a
    // unit in full-screen set-up.
    EXPECT_TRUE(saver->displays.adapters[0]->leaveBlack);
    EXPECT_FALSE(saver->displays.adapters[1]->leaveBlack);
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, SingleScreenWithoutAUsableAdapterIsAnError) {
    FakeAdapter none = fakes::TypicalAdapter("None", fakes::FakeMonitorHandle(0));
    // An adapter without any device type leaves nothing to prefer. In the windowed modes the same
    // adapter gives ResultDeviceCreationFailed instead.
    none.deviceTypes = {};
    Give({none});
    Scan();
    saver->options.singleScreen = true;
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_EQ(saver->displays.unitCount, 0);
    EXPECT_EQ(saver->error.code, ResultNoUsableAdapter);
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, DepthBufferOptionReachesThePresentationParameters) {
    // Set before Scan, so that enumeration and set-up both see the option.
    saver->options.useDepthBuffer = true;
    GiveTwoAdapters();
    // Leaves one depth format on the first adapter's hardware device. Unit 0 has to take D24X8
    // while unit 1 keeps D16, so the choice is made per adapter.
    d3d->adapters[0].deviceTypes[0].depthFormats = {D3DFMT_D24X8};
    Scan();
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_TRUE(Parameters(0).EnableAutoDepthStencil);
    EXPECT_EQ(Parameters(0).AutoDepthStencilFormat, D3DFMT_D24X8);
    EXPECT_EQ(Parameters(1).AutoDepthStencilFormat, D3DFMT_D16);
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, AFailingResourceHookIsASceneSetupErrorAndIsNotUndoneLater) {
    GiveTwoAdapters();
    Scan();
    saver->createResult = E_FAIL;
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_EQ(saver->error.code, ResultSceneSetupFailed);
    // Unlike a device that cannot be created, a failing resource hook leaves the units and their
    // devices in place, and they still have to be released.
    ASSERT_EQ(saver->displays.unitCount, 2);
    EXPECT_FALSE(saver->displays.units[0].deviceResourcesCreated);
    // Cleared so that the calls compared below come from ReleaseUnits alone.
    saver->log->Clear();
    saver->ReleaseUnits();
    // Nothing was created, so nothing is released or destroyed; the devices still go.
    EXPECT_THAT(saver->Calls(), ElementsAre("SelectUnit 0", "SelectUnit 1"));
    EXPECT_TRUE(d3d->devices.empty());
    EXPECT_TRUE(ReleaseFake());
}

// The statistics texts of real units: the device text names each unit's device and
// adapter; the frame-rate text the display mode its adapter shows when measured (not
// the mode the device was made with) and the depth format of that adapter's current
// mode. The first measurement happens on the first frame.
TEST_F(DisplayUnitsTest, FrameRateAndDeviceTextsOfEachUnit) {
    GiveTwoAdapters();
    Scan();
    saver->options.useDepthBuffer = true;
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    ASSERT_EQ(saver->displays.unitCount, 2);
    EXPECT_STREQ(saver->displays.units[0].deviceText, "HAL (pure hw vp): First");
    EXPECT_STREQ(saver->displays.units[1].deviceText, "HAL (pure hw vp): Second");

    // The second monitor has meanwhile been switched to 1280 x 1024 in a 32-bit format
    // with alpha, which the text counts as 16 bit.
    d3d->adapters[1].desktopMode = fakes::Mode(1280, 1024, D3DFMT_A8R8G8B8);
    const D3DFORMAT depth[2] = {D3DFMT_D24S8, D3DFMT_D16};
    for (int a = 0; a < 2; ++a) {
        // A reference into the record, so the depth format written through it is what the
        // statistics text reads.
        DeviceRecord& device = saver->displays.adapters[a]->devices[saver->displays.adapters[a]->currentDeviceIndex];
        device.modes[device.currentMode].depthStencilFormat = depth[a];
    }
    saver->MeasureFrameRate(5.0);  // the first frame, on a clock five seconds after the start
    char fps[32];
    // The rate is formatted from the saver's own value: the test checks its place and form in the
    // text, not the number itself.
    snprintf(fps, sizeof(fps), "%.02f fps", saver->framesPerSecond);
    EXPECT_EQ(std::string(saver->displays.units[0].frameText), std::string(fps) + " (1024x768x32) (D24S8)");
    EXPECT_EQ(std::string(saver->displays.units[1].frameText), std::string(fps) + " (1280x1024x16) (D16)");
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, MakeUnitCurrentSelectsDeviceTargetBackBufferAndTexts) {
    GiveTwoAdapters();
    Scan();
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    // A text set by hand shows that MakeUnitCurrent copies the unit's text into the saver's own
    // field.
    strcpy(saver->displays.units[1].frameText, "12.00 fps");
    saver->log->Clear();
    saver->MakeUnitCurrent(1);
    EXPECT_EQ(saver->unitDevice, saver->displays.units[1].device);
    // The target is the second monitor's rectangle, 1024 to 2304 across and 1280 wide, while the
    // back buffer below is 1024 wide. The two sizes are independent in full screen.
    EXPECT_EQ(saver->targetRect.left, 1024);
    EXPECT_EQ(saver->targetRect.bottom, 1024);
    EXPECT_EQ(saver->backBufferDesc.Width, 1024u);
    EXPECT_EQ(saver->backBufferDesc.Format, D3DFMT_X8R8G8B8);
    EXPECT_STREQ(saver->frameText, "12.00 fps");
    EXPECT_STREQ(saver->deviceText, saver->displays.units[1].deviceText);
    EXPECT_THAT(saver->Calls(), ElementsAre("SelectUnit 1"));
    // The back buffer was handed back.
    EXPECT_EQ(d3d->devices[1]->BackBuffer()->RefCount(), 1u);
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, ReleaseUnitsReleasesInOrderAndASecondCallDoesNothing) {
    GiveTwoAdapters();
    Scan();
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    saver->log->Clear();
    saver->devicesSeen.clear();
    // Kept because ReleaseUnits clears the units. Afterwards these are compared as addresses and
    // not used to reach the devices, which are gone by then.
    IDirect3DDevice8* first = saver->displays.units[0].device;
    IDirect3DDevice8* second = saver->displays.units[1].device;
    saver->ReleaseUnits();
    // Within a unit the volatile resources go before the device resources, the reverse of set-up,
    // and one unit is finished before the next begins.
    EXPECT_THAT(saver->Calls(), ElementsAre("SelectUnit 0", "ReleaseVolatileResources", "DestroyDeviceResources",
                                          "SelectUnit 1", "ReleaseVolatileResources", "DestroyDeviceResources"));
    EXPECT_THAT(saver->devicesSeen, ElementsAre(first, first, second, second));
    EXPECT_EQ(saver->displays.unitCount, 0);
    EXPECT_EQ(saver->direct3D, nullptr);
    EXPECT_EQ(saver->unitDevice, nullptr);
    EXPECT_TRUE(d3d->devices.empty());

    saver->log->Clear();
    // With no units and no Direct3D object left, this must not release anything twice; ReleaseFake
    // below would show a missing reference.
    saver->ReleaseUnits();
    EXPECT_TRUE(saver->Calls().empty());
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(DisplayUnitsTest, ReleaseUnitsWithoutUnitsOnlyReleasesDirect3D) {
    // No Scan here: the saver holds a Direct3D object but neither adapter records nor units, as
    // when it ends before set-up.
    GiveTwoAdapters();
    saver->ReleaseUnits();
    EXPECT_TRUE(saver->Calls().empty());
    EXPECT_EQ(saver->direct3D, nullptr);
    EXPECT_TRUE(ReleaseFake());
}

// --- the windowed modes -----------------------------------------------------------

class WindowedUnitTest : public DisplayUnitsTest {
protected:
    void SetUp() override {
        // Must come first: it creates the saver and makes the first monitor's window the main
        // window, which is replaced below.
        DisplayUnitsTest::SetUp();
        saver->runMode = TestWindow;
        // A popup without a frame has equal window and client sizes, so 600 x 400 holds for both.
        // At (50, 50) it lies on the first monitor.
        saver->mainWindow = CreateWindowExA(0, "STATIC", "", WS_POPUP, 50, 50, 600, 400, nullptr, nullptr,
                                            nullptr, nullptr);
        // Added at the end for TearDown to destroy, so windows[0] and windows[1] still belong to
        // the monitors.
        windows.push_back(saver->mainWindow);
    }
};

TEST_F(WindowedUnitTest, OneWindowedUnitOnThePreferredAdapter) {
    FakeAdapter softwareOnly = fakes::TypicalAdapter("Software", fakes::FakeMonitorHandle(0));
    softwareOnly.deviceTypes = {fakes::SoftwareType()};
    Give({softwareOnly, fakes::TypicalAdapter("Hardware", fakes::FakeMonitorHandle(1))});
    Scan();
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_TRUE(saver->singleWindow);
    ASSERT_EQ(saver->displays.unitCount, 1);
    const DisplayUnit& unit = saver->displays.units[0];
    EXPECT_EQ(unit.adapterIndex, 1);  // the window is on the first monitor; the hardware wins
    EXPECT_EQ(unit.monitorIndex, 1);
    EXPECT_EQ(unit.deviceType, D3DDEVTYPE_HAL);
    const D3DPRESENT_PARAMETERS& p = unit.presentParameters;
    EXPECT_TRUE(p.Windowed);
    // Zero leaves the size to Direct3D, which takes the client area of the device window.
    EXPECT_EQ(p.BackBufferWidth, 0u);
    EXPECT_EQ(p.BackBufferHeight, 0u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
    // Direct3D 8 accepts no presentation interval but the default in a window, so waiting for the
    // vertical retrace is asked for through the swap effect.
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_COPY_VSYNC);
    EXPECT_EQ(p.FullScreen_PresentationInterval, UINT(D3DPRESENT_INTERVAL_DEFAULT));
    EXPECT_EQ(p.hDeviceWindow, saver->mainWindow);
    // Measured from the window's own corner: in screen coordinates the right edge would be 650 and
    // the bottom 450.
    EXPECT_EQ(saver->renderRect.right, 600);
    EXPECT_EQ(saver->targetRect.bottom, 400);
    // The back buffer takes the window's client size; the target stays the window.
    EXPECT_EQ(saver->backBufferDesc.Width, 600u);
    EXPECT_EQ(saver->backBufferDesc.Height, 400u);
    // The windowed path makes its resources as full screen does, but without an OnDeviceCreated
    // call.
    EXPECT_THAT(saver->Calls(), ElementsAre("SelectUnit 0", "CreateDeviceResources", "AcquireVolatileResources",
                                          "DescribeDevices"));
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(WindowedUnitTest, BackBufferFormatsAreTriedInOrder) {
    GiveTwoAdapters();
    std::vector<D3DFORMAT> tried;
    // Answers full-screen queries by comparing the formats and leaves them out of the list, so
    // that enumeration works and the list holds windowed queries alone.
    d3d->checkDeviceType = [&](UINT, D3DDEVTYPE, D3DFORMAT display, D3DFORMAT backBuffer, BOOL windowed) {
        if (!windowed) return display == backBuffer ? D3D_OK : D3DERR_NOTAVAILABLE;
        tried.push_back(backBuffer);
        return backBuffer == D3DFMT_A1R5G5B5 ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    Scan();
    saver->options.multithreadedDevice = true;
    // Refuses pure devices. It is set after Scan, so the refusal takes effect in SetUpUnits, which
    // then settles for plain hardware vertex processing.
    saver->accept = [](const D3DCAPS8&, DWORD behaviour, D3DFORMAT) {
        return behaviour & D3DCREATE_PUREDEVICE ? E_FAIL : ResultOk;
    };
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    // X8R8G8B8 is asked for twice, in first and third place, and the search ends at the first
    // format that is accepted.
    EXPECT_THAT(tried, ElementsAre(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5));
    ASSERT_EQ(saver->displays.unitCount, 1);
    EXPECT_EQ(Parameters(0).BackBufferFormat, D3DFMT_A1R5G5B5);
    // The multithreaded flag is added to the chosen behaviour, and the unit records the same flags
    // that CreateDevice was given.
    EXPECT_EQ(saver->displays.units[0].behaviour, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED));
    EXPECT_EQ(d3d->createCalls[0].behaviour, saver->displays.units[0].behaviour);
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(WindowedUnitTest, HardwareThatCannotRenderWindowedLeavesItToSoftware) {
    GiveTwoAdapters();
    // Clearing Caps2 takes away D3DCAPS2_CANRENDERWINDOWED from the hardware device; the software
    // device keeps its own caps.
    for (auto& a : d3d->adapters) a.deviceTypes[0].caps.Caps2 = 0;
    Scan();
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    ASSERT_EQ(saver->displays.unitCount, 1);
    EXPECT_EQ(saver->displays.units[0].deviceType, D3DDEVTYPE_SW);
    EXPECT_EQ(saver->displays.units[0].behaviour, DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

TEST_F(WindowedUnitTest, FailuresNameThePreviewOrTheDevice) {
    struct Case {
        RunMode mode;
        bool noFormat;  // no back-buffer format confirmed, else CreateDevice fails
        ResultCode expected;
    } cases[] = {
        {TestWindow, true, ResultDeviceCreationFailed},
        {Preview, true, ResultPreviewUnavailable},
        {Preview, false, ResultPreviewUnavailable},
        {TestWindow, false, ResultDeviceCreationFailed},
    };
    for (const Case& c : cases) {
        // The previous case ended with ReleaseFake, so each one begins with a new Direct3D object
        // and no old callbacks.
        GiveTwoAdapters();
        if (c.noFormat) {
            // Full-screen queries still succeed, so Scan finds its modes and the failure comes up
            // in the windowed set-up.
            d3d->checkDeviceType = [](UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL windowed) {
                return windowed ? D3DERR_NOTAVAILABLE : D3D_OK;
            };
        } else {
            d3d->failAllCreates = true;
        }
        // ReleaseUnits leaves the adapter records alone; those of the previous case have to go
        // before the new object is scanned.
        saver->DeleteAdapterRecords();
        Scan();
        saver->runMode = c.mode;
        // The error state outlasts ReleaseUnits too. Without this reset a case could pass on the
        // code left by the one before it.
        saver->error.mode = false;
        saver->error.code = ResultOk;
        ASSERT_EQ(saver->SetUpUnits(), ResultOk);
        EXPECT_EQ(saver->displays.unitCount, 0);
        // In preview mode both causes give ResultPreviewUnavailable; in the test window both give
        // ResultDeviceCreationFailed.
        EXPECT_EQ(saver->error.code, c.expected) << c.mode << c.noFormat;
        EXPECT_TRUE(saver->Calls().empty());
        saver->ReleaseUnits();
        EXPECT_TRUE(ReleaseFake());
    }
}

TEST_F(WindowedUnitTest, NoUsableAdapterIsADeviceCreationError) {
    FakeAdapter none = fakes::TypicalAdapter("None", fakes::FakeMonitorHandle(0));
    none.deviceTypes = {};
    Give({none});
    Scan();
    ASSERT_EQ(saver->SetUpUnits(), ResultOk);
    EXPECT_EQ(saver->displays.unitCount, 0);
    EXPECT_EQ(saver->error.code, ResultDeviceCreationFailed);
    // The error code is set although CreateDevice was not called: the search for an adapter had
    // already failed.
    EXPECT_TRUE(d3d->createCalls.empty());
    saver->ReleaseUnits();
    EXPECT_TRUE(ReleaseFake());
}

}  // namespace
