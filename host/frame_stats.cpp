/*
 * Builds the two statistics lines and measures the frame rate that one of them shows. Both
 * formatters write a base text with snprintf and extend it through a shared append helper, so a
 * long text is cut at the buffer's end and stays terminated. The meter counts frames between
 * measurements and starts a new count after each result.
 */
#include "host/frame_stats.h"

#include <cstdio>
#include <cstring>

#include "platform/d3d_types.h"

namespace {

const char* DepthFormatName(uint32_t format) {
    switch (format) {
    case D3DFMT_D32: return " (D32)";
    case D3DFMT_D15S1: return " (D15S1)";
    case D3DFMT_D24S8: return " (D24S8)";
    case D3DFMT_D24X8: return " (D24X8)";
    case D3DFMT_D24X4S4: return " (D24X4S4)";
    case D3DFMT_D16: return " (D16)";
    default: return "";
    }
}

void Append(char* text, size_t size, const char* tail) {
    const size_t used = strlen(text);
    // With no room for even one more character the tail is dropped; this also keeps the remaining
    // size below from reaching zero or wrapping.
    if (used + 1 >= size) return;
    snprintf(text + used, size - used, "%s", tail);
}

}  // namespace

void FormatFrameText(char (&text)[FrameTextSize], float framesPerSecond, uint32_t width,
                     uint32_t height, uint32_t displayFormat, bool useDepthBuffer,
                     uint32_t depthStencilFormat) {
    const int bits = displayFormat == D3DFMT_X8R8G8B8 ? 32 : 16;
    snprintf(text, FrameTextSize, "%.02f fps (%dx%dx%d)", static_cast<double>(framesPerSecond),
             static_cast<int>(width), static_cast<int>(height), bits);
    if (useDepthBuffer) Append(text, FrameTextSize, DepthFormatName(depthStencilFormat));
}

void FormatDeviceText(char (&text)[DeviceTextSize], uint32_t deviceType, uint32_t behaviourFlags,
                      const char* adapterDescription) {
    const char* name;
    switch (deviceType) {
    case D3DDEVTYPE_HAL: name = "HAL"; break;
    case D3DDEVTYPE_SW: name = "SW"; break;
    case D3DDEVTYPE_REF: name = "REF"; break;
    default: return;
    }
    const bool hardware = deviceType == D3DDEVTYPE_HAL;
    const char* suffix = "";
    // The pure case needs both flags and comes first, because the plain hardware test below would
    // match it as well.
    if ((behaviourFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) &&
        (behaviourFlags & D3DCREATE_PUREDEVICE)) {
        suffix = hardware ? " (pure hw vp)" : " (simulated pure hw vp)";
    } else if (behaviourFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        suffix = hardware ? " (hw vp)" : " (simulated hw vp)";
    } else if (behaviourFlags & D3DCREATE_MIXED_VERTEXPROCESSING) {
        suffix = hardware ? " (mixed vp)" : " (simulated mixed vp)";
    } else if (behaviourFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
        suffix = " (sw vp)";
    }
    snprintf(text, DeviceTextSize, "%s%s", name, suffix);
    if (hardware) {
        Append(text, DeviceTextSize, ": ");
        // A null description is replaced by an empty string, since "%s" must not be given a null
        // pointer.
        Append(text, DeviceTextSize, adapterDescription ? adapterDescription : "");
    }
}

bool FrameRateMeter::CountFrame(float now, float* framesPerSecond) {
    ++frames_;
    const float elapsed = now - lastMeasurement_;
    if (!(elapsed > 1.0f)) return false;
    *framesPerSecond = static_cast<float>(frames_) / elapsed;
    // The count restarts with the measurement time, so each rate covers just its own interval: 75
    // frames in 1.25 s give 60.
    frames_ = 0;
    lastMeasurement_ = now;
    return true;
}
