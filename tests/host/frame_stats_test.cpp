/*
 * Checks the two status lines and the frame rate behind them. FormatFrameText and FormatDeviceText
 * write into fixed-size arrays supplied by the caller, so the tests cover the wording and also
 * where long text is cut. FrameRateMeter keeps its frame count and last measuring time between
 * calls, which makes the order of the CountFrame calls part of that test.
 */
#include "host/frame_stats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d_types.h"

namespace {

TEST(FrameText, FormatsRateModeAndDepth) {
    // The depth format is shown only when the depth flag is set, as the first row proves with
    // D24S8. A format without a name here, such as D16_LOCKABLE, adds no suffix even with the flag
    // set.
    struct Case {
        uint32_t format;
        bool depth;
        uint32_t depthFormat;
        const char* text;
    } cases[] = {
        {D3DFMT_X8R8G8B8, false, D3DFMT_D24S8, "59.94 fps (1024x768x32)"},
        {D3DFMT_A8R8G8B8, false, 0, "59.94 fps (1024x768x16)"},  // only X8R8G8B8 counts as 32
        {D3DFMT_R8G8B8, false, 0, "59.94 fps (1024x768x16)"},
        {D3DFMT_R5G6B5, true, D3DFMT_D16, "59.94 fps (1024x768x16) (D16)"},
        {D3DFMT_X8R8G8B8, true, D3DFMT_D24X4S4, "59.94 fps (1024x768x32) (D24X4S4)"},
        {D3DFMT_X8R8G8B8, true, D3DFMT_D16_LOCKABLE, "59.94 fps (1024x768x32)"},
    };
    for (const Case& c : cases) {
        char text[FrameTextSize];
        FormatFrameText(text, 59.94f, 1024, 768, c.format, c.depth, c.depthFormat);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(FrameText, NeverOverrunsItsField) {
    char text[FrameTextSize + 8];
    memset(text, 'x', sizeof(text));
    // The formatter takes an array of exactly FrameTextSize, so the larger buffer is viewed as
    // one; the eight spare bytes behind it keep their 'x' unless a write runs over.
    auto& field = reinterpret_cast<char(&)[FrameTextSize]>(text);
    FormatFrameText(field, 123456789.0f, 4000000000u, 4000000000u, D3DFMT_X8R8G8B8, true, D3DFMT_D24X4S4);
    EXPECT_EQ(strlen(field), FrameTextSize - 1);
    EXPECT_EQ(text[FrameTextSize], 'x');
}

TEST(DeviceText, NamesTypeAndVertexProcessing) {
    // Only HAL rows carry the card's name. SW and REF mark hardware and mixed processing as
    // simulated, but not software processing, and flags without a processing mode leave out the
    // brackets.
    struct Case {
        uint32_t type;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, "HAL (pure hw vp): Card"},
        {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, "HAL (hw vp): Card"},
        {D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING, "HAL (mixed vp): Card"},
        {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, "HAL (sw vp): Card"},
        {D3DDEVTYPE_HAL, 0, "HAL: Card"},
        {D3DDEVTYPE_SW, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, "SW (simulated pure hw vp)"},
        {D3DDEVTYPE_SW, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "SW (sw vp)"},
        {D3DDEVTYPE_REF, D3DCREATE_MIXED_VERTEXPROCESSING, "REF (simulated mixed vp)"},
        {D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING, "REF (simulated hw vp)"},
    };
    for (const Case& c : cases) {
        char text[DeviceTextSize];
        FormatDeviceText(text, c.type, c.flags, "Card");
        EXPECT_STREQ(text, c.text);
    }
}

TEST(DeviceText, UnknownTypeLeavesTheTextAndLongNamesAreCut) {
    char text[DeviceTextSize] = "before";
    FormatDeviceText(text, 7, D3DCREATE_HARDWARE_VERTEXPROCESSING, "Card");
    EXPECT_STREQ(text, "before");

    const std::string longName(200, 'N');
    FormatDeviceText(text, D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, longName.c_str());
    // The 13-character prefix stays whole and the name is cut to the remaining 76 characters.
    EXPECT_EQ(strlen(text), 89u);
    EXPECT_EQ(std::string(text).substr(0, 13), "HAL (hw vp): ");
}

TEST(FrameRateMeter, MeasuresOnlyAfterMoreThanASecond) {
    FrameRateMeter meter;
    float fps = -1.0f;
    // The first frame measures: the last measurement starts at 0 and the clock is large.
    EXPECT_TRUE(meter.CountFrame(1000.0f, &fps));
    // One frame over the 1000 seconds since 0.
    EXPECT_FLOAT_EQ(fps, 0.001f);
    for (int i = 0; i < 29; ++i) EXPECT_FALSE(meter.CountFrame(1000.5f, &fps));
    EXPECT_FALSE(meter.CountFrame(1001.0f, &fps));  // exactly one second: not yet
    EXPECT_TRUE(meter.CountFrame(1001.25f, &fps));
    // The measuring frame counts too: 29 + 1 + 1 = 31 frames since 1000.0, or 24.8 per second.
    EXPECT_FLOAT_EQ(fps, 31.0f / 1.25f);
}

}  // namespace
