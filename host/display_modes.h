// The choices behind the adapter tables and the display units that need no
// Direct3D object: which modes are candidates and in which order, which mode a
// device starts in and which one it falls back to, which depth formats and
// vertex-processing behaviours are worth asking for, which device type draws.
// The Windows side asks Direct3D and the application; these functions decide.
#pragma once

#include <cstdint>

#include "platform/d3d_types.h"

constexpr int MaxCandidateModes = 100;   // distinct (width, height, format) per adapter
constexpr int MaxCandidateFormats = 20;  // distinct formats per adapter
constexpr int MaxDepthCandidates = 6;
constexpr int MaxBehaviourCandidates = 4;

// One full-screen mode a device record offers, with how to create the device in it.
struct ModeRecord {
    UINT width;
    UINT height;
    D3DFORMAT format;
    DWORD behaviour;               // D3DCREATE_ flags
    D3DFORMAT depthStencilFormat;  // 0 without a depth buffer
};

struct CandidateMode {
    UINT width;
    UINT height;
    D3DFORMAT format;
};

// qsort order of CandidateMode: width, then height ascending; at equal size the
// larger format value first, so 16-bit formats come before 32-bit ones.
int CompareModes(const void* a, const void* b);

// The distinct modes and formats of one adapter, as its mode list is walked.
// The desktop format always leads the format list. Beyond the table limits
// nothing more is added: the first modes offered are kept.
class ModeCandidates {
public:
    explicit ModeCandidates(D3DFORMAT desktopFormat);

    // Takes a mode of at least 640 x 400 unless the same size and format is already
    // there (refresh rates are not told apart). True when it was appended.
    bool Offer(UINT width, UINT height, D3DFORMAT format);
    void Sort();

    int modeCount = 0;
    CandidateMode modes[MaxCandidateModes] = {};
    int formatCount = 0;
    D3DFORMAT formats[MaxCandidateFormats] = {};

private:
    int FindFormat(D3DFORMAT format) const;
};

bool IsSixteenBitFormat(D3DFORMAT format);     // R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X4R4G4B4
bool IsThirtyTwoBitFormat(D3DFORMAT format);   // A8R8G8B8, X8R8G8B8

// The mode a freshly enumerated device record starts in: the first 640 x 480 mode in
// a 15/16-bit RGB format, else the last 640 x 480 mode, else 0.
int DefaultModeIndex(const ModeRecord* modes, int count);

// The mode to fall back to after a device could not be created in modes[current]:
// the same size in a non-32-bit format when the current one is 32-bit, otherwise the
// largest smaller mode (a 32-bit one among equals). -1 when there is none.
int StepDownModeIndex(const ModeRecord* modes, int count, int current);

// The first mode of exactly this size and format, -1 when there is none.
int FindMode(const ModeRecord* modes, int count, UINT width, UINT height, D3DFORMAT format);

// The automatic full-screen mode. A software device takes the smallest height
// (400-line modes skipped), 16-bit preferred at equal height. Any other device takes
// the desktop size, 32-bit preferred; when the desktop size is not offered, the
// largest mode that fits on the desktop (32-bit preferred at that size), and the
// first mode when none fits. 0 for an empty list.
int AutomaticModeIndex(const ModeRecord* modes, int count, bool softwareDevice, UINT desktopWidth,
                       UINT desktopHeight);

// Depth/stencil formats worth trying for the minimum depth and stencil bits, best
// first. Returns how many were written to `candidates`.
int DepthFormatCandidates(UINT minDepthBits, UINT minStencilBits,
                          D3DFORMAT (&candidates)[MaxDepthCandidates]);

// Vertex-processing behaviours to offer the application, in order: pure hardware
// (when the device has a pure mode), hardware and mixed (with hardware transform and
// lighting), and software always last.
int BehaviourCandidates(bool hardwareTransformAndLighting, bool pureDevice,
                        DWORD (&candidates)[MaxBehaviourCandidates]);

// Which of an adapter's device records draws. Full screen: the first hardware record
// unless hardware is disabled, else the last software record, else (with the
// reference rasterizer allowed) a reference record. Windowed: the same, but hardware
// and software records must be able to render windowed. -1 when none qualifies.
int ChooseDeviceRecord(const D3DDEVTYPE* types, const bool* canRenderWindowed, int count,
                       bool windowed, bool disableHardware, bool allowReferenceRasterizer);
