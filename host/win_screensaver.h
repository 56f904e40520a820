// CD3DScreensaver: the frame of a Direct3D 8 screen saver. It reads the run mode,
// opens the saver windows, enumerates monitors and adapters, creates one device per
// display unit, runs the message and frame loop, ends the saver on input, checks
// or changes the password, keeps per-monitor display settings and reports errors.
// It knows nothing of the scene: the application takes part only through the
// virtual operations below, which the host calls at fixed moments.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <thread>

#include "host/error_box.h"
#include "host/display_modes.h"
#include "host/frame_stats.h"
#include "platform/result_codes.h"
#include "host/run_mode.h"
#include "host/win_password_system.h"
#include "sound/win_sound_channel.h"

constexpr int MaxMonitors = 9;
constexpr int MaxAdapters = 9;
constexpr int MaxDisplayUnits = 9;
constexpr int MaxDeviceTypes = 3;
constexpr int MaxModes = 150;

// The one screen the fallback monitor functions know of.
#define PrimaryMonitorHandle (reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x12340042)))

struct MonitorRecord {
    char adapterName[128];
    char monitorName[128];
    HMONITOR monitor;  // 0 when not attached to the desktop
    RECT screen;       // virtual-screen coordinates
    int adapterIndex;  // -1 when no Direct3D adapter drives it
    HWND window;       // the saver window on this monitor
    ErrorBox errorBox;
};

struct DeviceRecord {
    D3DDEVTYPE deviceType;
    D3DCAPS8 caps;
    bool canRenderWindowed;
    int modeCount;
    ModeRecord modes[MaxModes];
    int currentMode;
};

struct AdapterRecord {
    int monitorIndex;
    D3DADAPTER_IDENTIFIER8 identifier;
    D3DDISPLAYMODE desktopMode;
    int deviceCount;
    DeviceRecord devices[MaxDeviceTypes];
    bool hasHardwareType;
    bool hardwareUsable;
    bool hasSoftwareType;
    bool softwareUsable;
    UINT savedWidth;
    UINT savedHeight;
    D3DFORMAT savedFormat;
    bool leaveBlack;
    bool disableHardware;
    int currentDeviceIndex;  // the device record in use
    HWND window;
};

struct DisplayUnit {
    int adapterIndex;
    int monitorIndex;
    D3DDEVTYPE deviceType;
    DWORD behaviour;
    IDirect3DDevice8* device;
    D3DPRESENT_PARAMETERS presentParameters;
    bool deviceResourcesCreated;
    bool volatileResourcesHeld;
    char deviceText[DeviceTextSize];
    char frameText[FrameTextSize];
};

// The monitors, the Direct3D adapters that drive them, and the display units drawn
// with them. The adapter records live on the heap and the host owns them.
struct DisplayTables {
    MonitorRecord monitors[MaxMonitors] = {};
    int monitorCount = 0;
    DisplayUnit units[MaxDisplayUnits] = {};
    int unitCount = 0;
    AdapterRecord* adapters[MaxAdapters] = {};
    int adapterCount = 0;

    // The record of adapter `a`; null when `a` is not an index of the table (below
    // adapterCount) or its record is gone. Every lookup by index goes through here.
    AdapterRecord* Adapter(int a) const;
    // The record of the adapter that drives monitor `m`; null when none does.
    AdapterRecord* AdapterOfMonitor(int m) const;
    // Whether a display unit's device draws into `window`.
    bool IsUnitWindow(HWND window) const;
};

// The error state: set by a start-up or frame failure (a later failure replaces the
// code) and kept for the life of the process; the text is filled from the code when
// first shown.
struct ErrorState {
    bool mode = false;
    ResultCode code = ResultOk;
    char text[400] = "";
};

// The system's screen-saver password, on the platforms that ask for it.
struct PasswordState {
    typedef BOOL(WINAPI* VerifyFunction)(HWND);
    bool windowsFamilyPlatform = false;
    HMODULE module = nullptr;          // "PASSWORD.CPL" while loaded
    VerifyFunction verify = nullptr;   // its "VerifyScreenSavePwd"
    bool checking = false;             // while the verification dialog is open
};

struct HostOptions {
    bool allowReferenceRasterizer = false;
    bool useDepthBuffer = false;
    bool multithreadedDevice = false;
    bool singleScreen = false;
    UINT minDepthBits = 16;
    UINT minStencilBits = 0;
    D3DSWAPEFFECT fullScreenSwapEffect = D3DSWAPEFFECT_DISCARD;
    D3DSWAPEFFECT windowedSwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
};

// How the host obtains its Direct3D object. The program loads d3d8.dll at run time
// (so a machine without it reaches the error message, not a loader failure); tests
// hand the host a double.
typedef IDirect3D8*(WINAPI* Direct3DCreator)(UINT sdkVersion);

// Loads d3d8.dll and calls its Direct3DCreate8; null when either is missing.
IDirect3D8* WINAPI CreateSystemDirect3D(UINT sdkVersion);

// The Direct3D object made on a thread of its own while the main thread scans the
// monitors and opens the windows: its start is the longest step of a saver's start (a
// third of a second under Wine), and needs neither.
class Direct3DAhead {
public:
    Direct3DAhead() = default;
    Direct3DAhead(const Direct3DAhead&) = delete;
    Direct3DAhead& operator=(const Direct3DAhead&) = delete;
    // Waits for the worker; an object never taken is released.
    ~Direct3DAhead();

    // Starts making the object with `creator`; only the first call does anything.
    void Start(Direct3DCreator creator);
    // The object, waiting for the worker; made here with `creator` when no worker ran
    // (`creator` null: nothing is made then).
    IDirect3D8* Take(Direct3DCreator creator);

private:
    std::thread worker;
    IDirect3D8* made = nullptr;
    bool started = false;
};

class CD3DScreensaver {
public:
    CD3DScreensaver();
    CD3DScreensaver(const CD3DScreensaver&) = delete;
    CD3DScreensaver& operator=(const CD3DScreensaver&) = delete;

    // The virtual operations, in slot order. There is no virtual destructor: the
    // program destroys the application object through its own type. Before the
    // per-unit hooks (CreateDeviceResources, AcquireVolatileResources, DrawFrame,
    // ReleaseVolatileResources, DestroyDeviceResources) the host makes the unit
    // current: unitDevice, backBufferDesc and SelectUnit name it. The host's own
    // bodies are in win_screensaver.cpp unless said otherwise.

    // Program entry, once: command line, monitors, windows, Direct3D, adapters,
    // LoadSettings, sound channel. Start-up failures become the error state; the
    // host's own body fails (ResultGenericFailure) only when full screen or the test
    // window finds no winmm clock.
    virtual ResultCode Prepare(HINSTANCE instance);
    // Program entry, once after Prepare: runs the run mode; returns the exit value.
    virtual int Execute();
    // Execute in Configure: the application's configuration dialog. Host: nothing.
    virtual void OpenConfigDialog();
    // Prepare, once, before the sound channel opens: reads the settings. Host: nothing.
    virtual void LoadSettings();
    // The window procedure on WM_PAINT, except in a preview without an error (it is
    // filled black): the window's part of the error display (win_error_display.cpp).
    virtual void PaintIdleWindow(HWND window, HDC dc);
    // The window procedure, for every message of a saver window; it catches every
    // exception and answers 1 (win_windows.cpp).
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Once, after the display units are set up: fills each unit's device text.
    virtual void DescribeDevices();
    // Every frame, after AdvanceFrame: the frame rate, counted at the frame's clock
    // read `clockSeconds`, and each unit's frame text.
    virtual void MeasureFrameRate(double clockSeconds);
    // ShowResultMessage and the error display: the text of `code` into `buffer`;
    // true when the code has a message of its own, false for the generic one.
    virtual bool MessageForResult(ResultCode code, char* buffer, int bufferSize);
    // MakeUnitCurrent, before every per-unit hook: unit `unitIndex` is served next.
    virtual void SelectUnit(int unitIndex);
    // Prepare, once the Direct3D object exists and before enumeration; a failure
    // becomes the error state and enumeration does not run.
    virtual ResultCode AfterDirect3DCreated();
    // Enumeration and windowed set-up (ChooseBehaviour), for each combination tried:
    // success accepts it, a failure makes the host try the next behaviour.
    virtual ResultCode AcceptDevice(const D3DCAPS8* caps, DWORD behaviour, D3DFORMAT format);
    // Full-screen set-up only (SetUpFullScreenUnit), for each new device: a failure
    // releases the device and the host tries the next smaller mode.
    virtual ResultCode OnDeviceCreated(IDirect3DDevice8* device);
    // RunSaverLoop, once, before any device exists: a failure ends the run with a
    // message box of its code.
    virtual ResultCode StartScene();
    // Per unit, after its device is created: a failure becomes the error state
    // (scene set-up failed) and the unit gets no volatile resources.
    virtual ResultCode CreateDeviceResources();
    // Per unit, after CreateDeviceResources and after every device reset. A failure
    // at set-up becomes the error state (scene set-up failed); after a reset it sets
    // error mode, keeping the code, and the unit is not drawn that frame.
    virtual ResultCode AcquireVolatileResources();
    // Once per frame, before any unit is drawn; the result is not looked at.
    virtual ResultCode AdvanceFrame();
    // Once per unit per frame, when its device is usable; not looked at.
    virtual ResultCode DrawFrame();
    // Per unit that holds them, before a device reset and at clean-up; not looked at.
    virtual ResultCode ReleaseVolatileResources();
    // Per unit whose device resources exist, at clean-up; not looked at.
    virtual ResultCode DestroyDeviceResources();
    // EndSaver, once, after every unit is released; not looked at.
    virtual ResultCode ShutdownScene();

    // Message box with the message of `code`, owned by the main window; returns `code`.
    ResultCode ShowResultMessage(ResultCode code);

    // Tests replace the source of the Direct3D object before Prepare.
    void SetDirect3DCreator(Direct3DCreator creator) { direct3DCreator = creator; }

    // The run mode and its window number (commandWindow) from the process's command
    // line, read on the first call only; every call returns runMode.
    RunMode ReadCommandLine();

    // For full screen and the test window (by the command line): starts making the
    // Direct3D object on a thread of its own, for Prepare to take. The program calls it
    // first thing, so Direct3D starts before anything else is done; Prepare calls it
    // too, and only the first call starts anything. The preview makes Direct3D only
    // after its wait.
    void BeginDirect3DAhead();

    // Tests replace the password modules and the platform check before the saver runs.
    void SetPasswordSystem(PasswordSystem* system) { passwordSystem = system; }

    // Start-up failures are kept, not returned: later shown as a box or a message.
    void SetErrorState(ResultCode code) {
        error.mode = true;
        error.code = code;
    }

protected:
    ~CD3DScreensaver();

    // Monitors (win_monitors.cpp) and adapters (win_adapters.cpp).
    void ScanMonitors();
    ResultCode ScanAdapters();
    // Offers the application the behaviours in order (pure hardware, hardware, mixed,
    // software, as far as `caps` allow) and takes the first it accepts, with
    // D3DCREATE_MULTITHREADED added when that option is on. False when it accepts none.
    bool ChooseBehaviour(const D3DCAPS8& caps, D3DFORMAT format, DWORD* behaviour);
    bool PickDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT* depthFormat);
    int FindPreferredAdapter();  // -1 when none
    void DeleteAdapterRecords();

    // Display units and devices (win_display_units.cpp).
    ResultCode SetUpUnits();
    ResultCode SetUpFullScreenUnit(int unitIndex);
    ResultCode SetUpWindowedUnit(int unitIndex);
    ResultCode ConfirmWindowedFormat(UINT adapter, D3DFORMAT backBufferFormat, DWORD* behaviour,
                                     D3DFORMAT* depthFormat);
    bool StepDownMode(DeviceRecord* device);
    void MakeUnitCurrent(int unitIndex);
    // Lets the application create a unit's resources; a refusal becomes the error state.
    void CreateUnitResources(int unitIndex);
    // Gives back one unit's application resources and its device; the unit stays.
    void ReleaseUnitDevice(int unitIndex);
    void ReleaseUnits();

    // Windows (win_windows.cpp) and the loop (win_saver_loop.cpp: RunSaverLoop,
    // RenderFrame).
    ResultCode OpenWindows();
    bool AdoptSingleWindow(HWND window);
    void WaitForPreviewDelay();
    ResultCode RunSaverLoop();
    void RenderFrame();
    void RequestEnd();
    void EndSaver();

    // Error display (win_error_display.cpp).
    void AnimateErrorBoxes();

    // Sound (win_sound_settings.cpp): opens the channel at the end of start-up, in
    // the modes that play it.
    void OpenSoundChannel();

    // Password (win_password.cpp).
    void PreparePassword();
    void RunPasswordFlow();
    void RunPasswordChange();

    // Settings below registryKeyPath; the caller opens and closes the key. Screen
    // settings: win_screen_settings.cpp; sound settings: win_sound_settings.cpp.
    void LoadScreenSettings(HKEY key);
    void StoreScreenSettings(HKEY key);
    void ReadSoundSettings(HKEY key);
    void WriteSoundSettings(HKEY key);

    // The configuration's sub-dialogs; they change the settings in memory only.
    // Screen settings: win_screen_settings_dialog.cpp; sound: win_sound_dialog.cpp.
    void OpenScreenSettingsDialog(HWND owner);
    void RefreshScreenPage(HWND dialog);
    void OpenSoundDialog(HWND owner);

public:
    // The dialogs' procedures reach their host through these.
    bool HandleScreenSettingsMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleSoundMessage(HWND dialog, UINT message, WPARAM wParam);

protected:
    // The state below is touched only by the host's and the application's own
    // operations (and by the test rigs, through HostAccess).

    // The first member: built before and released after everything else, the
    // application's scenes included.
    SoundChannel soundChannel;

    // The settings key the application names, and the order of two screens
    // that share one picture.
    char registryKeyPath[200] = "";
    DWORD reverseOrder = 0;

    DisplayTables displays;

    HostOptions options;

    // Sound settings ("Dozorid Sound", "Sound Balance", "Mute"): volume 1..101,
    // balance 1..101 with 51 the centre, mute 1 for no sound. They start at 0, 50 and
    // 0; loading repairs a volume of 0 to 101 and keeps the balance of 50. Until a
    // "Mute" is stored the surf plays: it is part of the picture the user chose.
    int32_t volume = 0;
    int32_t balance = 50;
    int32_t mute = 0;

    RunMode runMode = Configure;
    HWND commandWindow = nullptr;
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;  // the first saver window; owner of the host's boxes
    char title[200] = "Screen Saver";

    // The unit made current: its device and the description of its back buffer.
    IDirect3DDevice8* unitDevice = nullptr;
    D3DSURFACE_DESC backBufferDesc = {};

    // Run-time state.
    bool waitingForPreviewDelay = false;
    uint32_t mouseMoveCount = 0;
    PasswordState password;
    bool singleWindow = false;
    ErrorState error;

    IDirect3D8* direct3D = nullptr;
    RECT renderRect = {};
    RECT targetRect = {};

    // Timing and statistics.
    float runningTime = 0.0f;
    double runningSeconds = 0.0;  // the same, exact for months: the application's frame reads it
    float frameTime = 0.0f;
    float framesPerSecond = 0.0f;
    char deviceText[DeviceTextSize] = "";
    char frameText[FrameTextSize] = "";

private:
    FrameRateMeter frameRateMeter;
    Direct3DCreator direct3DCreator = CreateSystemDirect3D;
    Direct3DAhead direct3DAhead;
    bool commandLineRead = false;  // runMode and commandWindow hold the command line's
    PasswordSystem* passwordSystem = SystemPasswordSystem();
};

// The one host object of the process; window and dialog procedures reach it here.
CD3DScreensaver* TheScreensaver();
