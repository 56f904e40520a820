// The two statistics texts kept for every display unit: a device description,
// built once, and a frame-rate text, refreshed once a second.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t DeviceTextSize = 90;  // characters, with the terminating zero
constexpr size_t FrameTextSize = 42;

// "%.02f fps (WxHxB)", B being 32 for D3DFMT_X8R8G8B8 and 16 for any other
// format, then " (D24S8)" and the like when `useDepthBuffer` names a depth format.
// Always zero-terminated within FrameTextSize.
void FormatFrameText(char (&text)[FrameTextSize], float framesPerSecond, uint32_t width,
                     uint32_t height, uint32_t displayFormat, bool useDepthBuffer,
                     uint32_t depthStencilFormat);

// "HAL (hw vp): <adapter description>" and its variants. An unknown device type
// leaves `text` as it was. The description is cut so the whole text fits.
void FormatDeviceText(char (&text)[DeviceTextSize], uint32_t deviceType, uint32_t behaviourFlags,
                      const char* adapterDescription);

// The frame counter behind the frames-per-second figure.
class FrameRateMeter {
public:
    // Counts a frame at clock time `now` (seconds); true when more than one second
    // has passed since the last measurement, with the rate in *framesPerSecond. The
    // clock counts from the machine's start, so it is taken in double precision: as a
    // float it would tick in quarter seconds after a month of uptime.
    bool CountFrame(double now, float* framesPerSecond);

private:
    uint32_t frames_ = 0;
    double lastMeasurement_ = 0.0;
};
