/*
 * Picks display modes, formats and device records by scanning plain arrays, and answers mostly
 * with an index into the caller's list. ModeCandidates is the only state: modes go in through
 * Offer, which keeps them distinct and within the table limits, and Sort orders them once they are
 * collected. The other functions keep nothing between calls, so their results hold only while the
 * caller's list keeps its order. Lookups that may find nothing return -1, while the functions
 * choosing a starting mode fall back to 0, even for an empty list.
 */
#include "host/display_modes.h"

#include <cstdlib>

namespace {

// Values of the device capabilities and behaviours; the same on every platform.
constexpr DWORD HardwareVertexProcessing = 0x00000040L;  // D3DCREATE_HARDWARE_VERTEXPROCESSING
constexpr DWORD MixedVertexProcessing = 0x00000080L;     // D3DCREATE_MIXED_VERTEXPROCESSING
constexpr DWORD SoftwareVertexProcessing = 0x00000020L;  // D3DCREATE_SOFTWARE_VERTEXPROCESSING
constexpr DWORD PureDevice = 0x00000010L;                // D3DCREATE_PUREDEVICE

// The constants repeat values from the Direct3D headers; these checks stop the build if the two
// ever differ.
static_assert(HardwareVertexProcessing == D3DCREATE_HARDWARE_VERTEXPROCESSING, "behaviour flags");
static_assert(MixedVertexProcessing == D3DCREATE_MIXED_VERTEXPROCESSING, "behaviour flags");
static_assert(SoftwareVertexProcessing == D3DCREATE_SOFTWARE_VERTEXPROCESSING, "behaviour flags");
static_assert(PureDevice == D3DCREATE_PUREDEVICE, "behaviour flags");

// Widened before multiplying, so the product cannot wrap at 32 bits.
uint64_t Area(const ModeRecord& mode) { return uint64_t(mode.width) * mode.height; }

}  // namespace

int CompareModes(const void* a, const void* b) {
    const CandidateMode& x = *static_cast<const CandidateMode*>(a);
    const CandidateMode& y = *static_cast<const CandidateMode*>(b);
    // Sizes are compared, not subtracted: they are unsigned, and a difference would wrap.
    if (x.width != y.width) return x.width < y.width ? -1 : 1;
    if (x.height != y.height) return x.height < y.height ? -1 : 1;
    const int32_t fx = static_cast<int32_t>(x.format);
    const int32_t fy = static_cast<int32_t>(y.format);
    // Reversed on purpose: R5G6B5 (23) sorts before X8R8G8B8 (22).
    if (fx != fy) return fx > fy ? -1 : 1;
    return 0;
}

// The desktop format takes one of the places in the format table, even if no mode ever uses it.
ModeCandidates::ModeCandidates(D3DFORMAT desktopFormat) {
    formats[0] = desktopFormat;
    formatCount = 1;
}

int ModeCandidates::FindFormat(D3DFORMAT format) const {
    for (int i = 0; i < formatCount; ++i) {
        if (formats[i] == format) return i;
    }
    return -1;
}

// Both limits are tested before anything is written, so a refused mode leaves both tables
// unchanged. For every mode stored here, its format is therefore in `formats` as well.
bool ModeCandidates::Offer(UINT width, UINT height, D3DFORMAT format) {
    if (width < 640 || height < 400) return false;
    for (int i = 0; i < modeCount; ++i) {
        if (modes[i].width == width && modes[i].height == height && modes[i].format == format) return false;
    }
    if (modeCount >= MaxCandidateModes) return false;
    const bool newFormat = FindFormat(format) < 0;
    // A mode whose format has no room in the list could never be usable.
    if (newFormat && formatCount >= MaxCandidateFormats) return false;
    modes[modeCount++] = CandidateMode{width, height, format};
    if (newFormat) formats[formatCount++] = format;
    return true;
}

// Reorders the modes only, so mode indexes taken earlier no longer apply; the formats stay in
// order of arrival.
void ModeCandidates::Sort() {
    // Candidates are distinct triples, so the order is total and qsort's lack of
    // stability does not matter.
    qsort(modes, static_cast<size_t>(modeCount), sizeof(modes[0]), CompareModes);
}

bool IsSixteenBitFormat(D3DFORMAT format) {
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 ||
           format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4;
}

bool IsThirtyTwoBitFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

int DefaultModeIndex(const ModeRecord* modes, int count) {
    int current = 0;
    for (int i = 0; i < count; ++i) {
        if (modes[i].width != 640 || modes[i].height != 480) continue;
        // Remembered before the format test, so a 640 x 480 mode in another format serves if no
        // better one follows. With X8R8G8B8 at index 2 and R5G6B5 at index 3, the result is 3.
        current = i;
        const D3DFORMAT f = modes[i].format;
        if (f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_A1R5G5B5) break;
    }
    return current;
}

// Each step either keeps the size and leaves 32 bits or goes to a strictly smaller area. Repeated
// calls, each starting from the last result, therefore end at -1 and cannot cycle.
int StepDownModeIndex(const ModeRecord* modes, int count, int current) {
    if (current < 0 || current >= count) return -1;
    const ModeRecord& c = modes[current];
    const bool currentIs32 = IsThirtyTwoBitFormat(c.format);
    int best = -1;
    uint64_t bestArea = 0;
    bool bestIs32 = false;
    for (int i = 0; i < count; ++i) {
        if (i == current) continue;
        const ModeRecord& m = modes[i];
        const bool is32 = IsThirtyTwoBitFormat(m.format);
        // Returns at once, so dropping the colour depth wins over any smaller mode already found
        // in `best`.
        if (currentIs32 && !is32 && m.width == c.width && m.height == c.height) return i;
        const uint64_t area = Area(m);
        if (area < Area(c) && (area > bestArea || (!bestIs32 && is32))) {
            best = i;
            bestArea = area;
            bestIs32 = is32;
        }
    }
    return best;
}

int FindMode(const ModeRecord* modes, int count, UINT width, UINT height, D3DFORMAT format) {
    for (int i = 0; i < count; ++i) {
        if (modes[i].width == width && modes[i].height == height && modes[i].format == format) return i;
    }
    return -1;
}

int AutomaticModeIndex(const ModeRecord* modes, int count, bool softwareDevice, UINT desktopWidth,
                       UINT desktopHeight) {
    if (softwareDevice) {
        // The software rasterizer is slow: the fewest lines, in 16 bits where offered.
        int best = -1;
        for (int i = 0; i < count; ++i) {
            // If all modes have 400 lines, `best` stays -1 and index 0 is returned after all.
            if (modes[i].height == 400) continue;
            if (best < 0 || modes[i].height < modes[best].height ||
                (modes[i].height == modes[best].height && !IsSixteenBitFormat(modes[best].format))) {
                best = i;
            }
        }
        return best < 0 ? 0 : best;
    }

    // The first mode of the desktop's size that is not 32-bit, used only when the whole list has
    // no 32-bit one of that size.
    int sameSize = -1;
    for (int i = 0; i < count; ++i) {
        if (modes[i].width != desktopWidth || modes[i].height != desktopHeight) continue;
        if (IsThirtyTwoBitFormat(modes[i].format)) return i;
        if (sameSize < 0) sameSize = i;
    }
    if (sameSize >= 0) return sameSize;

    // No mode of the desktop's size: the largest that still fits on the desktop, so
    // the picture is as sharp as the monitor allows; failures step down from there.
    int best = -1;
    for (int i = 0; i < count; ++i) {
        const ModeRecord& m = modes[i];
        // Both dimensions must fit; a small area is not enough. On a 1366 x 768 desktop, 1280 x
        // 720 (921600 pixels) wins over 1024 x 768 (786432).
        if (m.width > desktopWidth || m.height > desktopHeight) continue;
        if (best < 0 || Area(m) > Area(modes[best]) ||
            (Area(m) == Area(modes[best]) && IsThirtyTwoBitFormat(m.format) &&
             !IsThirtyTwoBitFormat(modes[best].format))) {
            best = i;
        }
    }
    return best < 0 ? 0 : best;
}

int DepthFormatCandidates(UINT d, UINT s, D3DFORMAT (&candidates)[MaxDepthCandidates]) {
    struct Row {
        D3DFORMAT format;
        UINT depthBits;
        UINT stencilBits;
    };
    // Row order is the order of preference in the result.
    static const Row rows[MaxDepthCandidates] = {
        {D3DFMT_D16, 16, 0},     {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
        {D3DFMT_D24S8, 24, 8},   {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
    };
    int n = 0;
    for (const Row& row : rows) {
        // A format qualifies when it has at least the bits asked for in both parts. 16 depth and 1
        // stencil bits give D24S8, then D24X4S4; 32 and 1 give none, so callers must handle a
        // count of 0. Entries past the count are not written.
        if (d <= row.depthBits && s <= row.stencilBits) candidates[n++] = row.format;
    }
    return n;
}

int BehaviourCandidates(bool hardwareTransformAndLighting, bool pureDevice,
                        DWORD (&candidates)[MaxBehaviourCandidates]) {
    int n = 0;
    if (hardwareTransformAndLighting) {
        // The pure flag is added to hardware processing only, since Direct3D does not allow it
        // with mixed or software. Without hardware transform and lighting, `pureDevice` has no
        // effect.
        if (pureDevice) candidates[n++] = HardwareVertexProcessing | PureDevice;
        candidates[n++] = HardwareVertexProcessing;
        candidates[n++] = MixedVertexProcessing;
    }
    candidates[n++] = SoftwareVertexProcessing;
    return n;
}

int ChooseDeviceRecord(const D3DDEVTYPE* types, const bool* canRenderWindowed, int count,
                       bool windowed, bool disableHardware, bool allowReferenceRasterizer) {
    int software = -1;
    int reference = -1;
    for (int i = 0; i < count; ++i) {
        const bool drawsHere = !windowed || canRenderWindowed[i];
        // A usable hardware record ends the search. Software and reference records are only
        // remembered, because a hardware one may still follow, and later ones replace earlier
        // ones.
        if (types[i] == D3DDEVTYPE_HAL && !disableHardware && drawsHere) return i;
        if (types[i] == D3DDEVTYPE_SW && drawsHere) software = i;
        if (types[i] == D3DDEVTYPE_REF && allowReferenceRasterizer) reference = i;
    }
    // With neither kind found, `reference` is still -1 and becomes the result.
    return software >= 0 ? software : reference;
}
