// Mode candidates and the mode, depth-format, behaviour and device choices.
#include "host/display_modes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The last two fields are fixed because the choices tested here go by size and format alone.
ModeRecord M(UINT w, UINT h, D3DFORMAT f) { return ModeRecord{w, h, f, 0, D3DFMT_UNKNOWN}; }

// Offer returns true only when it adds a mode. Both limits are inclusive and apply separately: 600
// fails on width and 350 on height. The three kept are 640x400 once and 800x600 in two formats,
// since format is part of a mode's identity.
TEST(ModeCandidatesTest, KeepsModesOfAtLeast640x400OnceEach) {
    ModeCandidates c(D3DFMT_X8R8G8B8);
    EXPECT_TRUE(c.Offer(640, 400, D3DFMT_X8R8G8B8));
    EXPECT_FALSE(c.Offer(600, 480, D3DFMT_X8R8G8B8));
    EXPECT_FALSE(c.Offer(640, 350, D3DFMT_X8R8G8B8));
    EXPECT_TRUE(c.Offer(800, 600, D3DFMT_R5G6B5));
    // The same mode at another refresh rate arrives as the same triple.
    EXPECT_FALSE(c.Offer(800, 600, D3DFMT_R5G6B5));
    EXPECT_TRUE(c.Offer(800, 600, D3DFMT_X8R8G8B8));
    EXPECT_EQ(c.modeCount, 3);
}

// The constructor puts the desktop format in slot 0 before any mode is offered, so offering that
// format later adds no second entry.
TEST(ModeCandidatesTest, FormatListStartsWithTheDesktopFormatAndFollowsFirstUse) {
    ModeCandidates c(D3DFMT_X8R8G8B8);
    c.Offer(640, 480, D3DFMT_R5G6B5);
    c.Offer(600, 480, D3DFMT_X1R5G5B5);  // dropped mode: its format is not listed
    c.Offer(640, 480, D3DFMT_X8R8G8B8);
    c.Offer(800, 600, D3DFMT_A8R8G8B8);
    ASSERT_EQ(c.formatCount, 3);
    EXPECT_EQ(c.formats[0], D3DFMT_X8R8G8B8);
    EXPECT_EQ(c.formats[1], D3DFMT_R5G6B5);
    EXPECT_EQ(c.formats[2], D3DFMT_A8R8G8B8);
}

TEST(ModeCandidatesTest, StopsAddingAtTheTableLimits) {
    ModeCandidates c(D3DFMT_X8R8G8B8);
    int added = 0;
    // Each width makes a new mode, so only the table size can cause a refusal. The count of true
    // results must equal the limit, which means an offer that finds the table full returns false.
    for (UINT w = 640; w < 640 + 200; ++w) added += c.Offer(w, 480, D3DFMT_X8R8G8B8) ? 1 : 0;
    EXPECT_EQ(added, MaxCandidateModes);
    EXPECT_EQ(c.modeCount, MaxCandidateModes);

    ModeCandidates f(D3DFMT_X8R8G8B8);
    // The numbers only need to differ from each other and from the desktop format; they do not
    // have to be real formats.
    for (int i = 0; i < 40; ++i) f.Offer(640, 480, static_cast<D3DFORMAT>(100 + i));
    EXPECT_EQ(f.formatCount, MaxCandidateFormats);
    // Every kept mode has its format in the list.
    EXPECT_EQ(f.modeCount, MaxCandidateFormats - 1);
}

// "Larger" refers to the numeric value of the format: D3DFMT_R5G6B5 is 23 and D3DFMT_X8R8G8B8 is
// 22, so at equal size the 16-bit mode comes first.
TEST(CompareModesTest, SortsByWidthThenHeightThenLargerFormatFirst) {
    ModeCandidates c(D3DFMT_X8R8G8B8);
    c.Offer(1024, 768, D3DFMT_X8R8G8B8);
    c.Offer(640, 480, D3DFMT_X8R8G8B8);
    c.Offer(800, 600, D3DFMT_R5G6B5);
    c.Offer(640, 480, D3DFMT_R5G6B5);
    c.Offer(640, 400, D3DFMT_X8R8G8B8);
    c.Offer(800, 480, D3DFMT_X8R8G8B8);
    c.Sort();
    const CandidateMode expected[] = {{640, 400, D3DFMT_X8R8G8B8}, {640, 480, D3DFMT_R5G6B5},
                                      {640, 480, D3DFMT_X8R8G8B8}, {800, 480, D3DFMT_X8R8G8B8},
                                      {800, 600, D3DFMT_R5G6B5},   {1024, 768, D3DFMT_X8R8G8B8}};
    ASSERT_EQ(c.modeCount, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.modes[i].width, expected[i].width) << i;
        EXPECT_EQ(c.modes[i].height, expected[i].height) << i;
        EXPECT_EQ(c.modes[i].format, expected[i].format) << i;
    }
}

TEST(DefaultModeTest, Picks640x480In16BitsElseTheLast640x480ElseTheFirst) {
    const ModeRecord sixteen[] = {M(640, 400, D3DFMT_X8R8G8B8), M(640, 480, D3DFMT_X8R8G8B8),
                                  M(640, 480, D3DFMT_R5G6B5), M(640, 480, D3DFMT_A1R5G5B5)};
    // Entries 2 and 3 are both 16-bit modes of this size, and the earlier one is taken.
    EXPECT_EQ(DefaultModeIndex(sixteen, 4), 2);
    const ModeRecord thirtyTwo[] = {M(640, 480, D3DFMT_A8R8G8B8), M(640, 480, D3DFMT_X8R8G8B8),
                                    M(800, 600, D3DFMT_R5G6B5)};
    EXPECT_EQ(DefaultModeIndex(thirtyTwo, 3), 1);
    const ModeRecord none[] = {M(800, 600, D3DFMT_R5G6B5), M(1024, 768, D3DFMT_R5G6B5)};
    EXPECT_EQ(DefaultModeIndex(none, 2), 0);
    // An empty list also gives 0, so a caller must check the count before using the index.
    EXPECT_EQ(DefaultModeIndex(none, 0), 0);
}

// Repeated calls walk from 5 down to 0 one mode at a time and then end with -1, so a caller that
// keeps stepping down is sure to stop.
TEST(StepDownModeTest, FallsBackFrom32BitsToTheSameSizeThenToSmallerSizes) {
    const ModeRecord modes[] = {M(640, 480, D3DFMT_R5G6B5), M(640, 480, D3DFMT_X8R8G8B8),
                                M(800, 600, D3DFMT_R5G6B5), M(800, 600, D3DFMT_X8R8G8B8),
                                M(1024, 768, D3DFMT_R5G6B5), M(1024, 768, D3DFMT_X8R8G8B8)};
    struct Case {
        int current;
        int next;
    } cases[] = {
        {5, 4},   // 32-bit desktop size: the 16-bit mode of the same size
        {4, 3},   // 16-bit: the largest smaller mode, 32-bit among equals
        {3, 2},
        {2, 1},
        {1, 0},
        {0, -1},  // nothing smaller
    };
    for (const Case& c : cases) EXPECT_EQ(StepDownModeIndex(modes, 6, c.current), c.next) << c.current;
    // A current index outside the list gives -1 as well.
    EXPECT_EQ(StepDownModeIndex(modes, 6, 7), -1);
}

TEST(StepDownModeTest, PrefersALargerAreaOverA32BitFormat) {
    const ModeRecord modes[] = {M(640, 480, D3DFMT_X8R8G8B8), M(800, 600, D3DFMT_R5G6B5),
                                M(1024, 768, D3DFMT_R5G6B5)};
    // 800x600 has 480000 pixels against 307200 for 640x480, and size is compared before depth.
    EXPECT_EQ(StepDownModeIndex(modes, 3, 2), 1);
}

TEST(AutomaticModeTest, HardwareTakesTheDesktopSizeIn32Bits) {
    const ModeRecord modes[] = {M(640, 480, D3DFMT_R5G6B5), M(1024, 768, D3DFMT_R5G6B5),
                                M(1024, 768, D3DFMT_X8R8G8B8), M(1280, 1024, D3DFMT_X8R8G8B8)};
    // The larger 1280x1024 mode is ignored, because an exact match with the desktop size comes
    // first.
    EXPECT_EQ(AutomaticModeIndex(modes, 4, false, 1024, 768), 2);
    const ModeRecord only16[] = {M(640, 480, D3DFMT_X8R8G8B8), M(1024, 768, D3DFMT_R5G6B5)};
    // The desktop size in 16 bits still beats a smaller mode in 32 bits.
    EXPECT_EQ(AutomaticModeIndex(only16, 2, false, 1024, 768), 1);
}

TEST(AutomaticModeTest, WithoutTheDesktopSizeTakesTheLargestModeThatFits) {
    const ModeRecord modes[] = {M(640, 480, D3DFMT_X8R8G8B8), M(800, 600, D3DFMT_R5G6B5),
                                M(800, 600, D3DFMT_X8R8G8B8), M(1600, 1200, D3DFMT_X8R8G8B8)};
    // 1600x1200 exceeds the desktop and is left out; of the two 800x600 modes the 32-bit one wins.
    EXPECT_EQ(AutomaticModeIndex(modes, 4, false, 1024, 768), 2);
    const ModeRecord tooLarge[] = {M(1600, 1200, D3DFMT_X8R8G8B8), M(1920, 1200, D3DFMT_X8R8G8B8)};
    // When nothing fits the answer is the first mode, not -1.
    EXPECT_EQ(AutomaticModeIndex(tooLarge, 2, false, 1024, 768), 0);
}

// The fourth argument selects the software rule, under which the desktop size given here does not
// decide the result. A 400-line mode is used only when the list has nothing else.
TEST(AutomaticModeTest, SoftwareTakesTheFewestLinesSkipping400And16BitsFirst) {
    const ModeRecord modes[] = {M(640, 400, D3DFMT_X8R8G8B8), M(640, 480, D3DFMT_X8R8G8B8),
                                M(640, 480, D3DFMT_R5G6B5), M(800, 600, D3DFMT_R5G6B5)};
    EXPECT_EQ(AutomaticModeIndex(modes, 4, true, 1024, 768), 2);
    const ModeRecord only400[] = {M(640, 400, D3DFMT_X8R8G8B8)};
    EXPECT_EQ(AutomaticModeIndex(only400, 1, true, 1024, 768), 0);
}

TEST(DepthFormatCandidatesTest, FollowTheMinimumDepthAndStencilBits) {
    struct Case {
        UINT depth, stencil;
        std::vector<D3DFORMAT> expected;
    } cases[] = {
        {16, 0, {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32}},
        {15, 1, {D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D24X4S4}},
        {24, 8, {D3DFMT_D24S8}},
        {24, 5, {D3DFMT_D24S8}},
        {32, 0, {D3DFMT_D32}},
        {32, 1, {}},
    };
    for (const Case& c : cases) {
        D3DFORMAT out[MaxDepthCandidates];
        const int n = DepthFormatCandidates(c.depth, c.stencil, out);
        EXPECT_EQ(std::vector<D3DFORMAT>(out, out + n), c.expected) << c.depth << "/" << c.stencil;
    }
}

// The candidates run from most to least hardware use. The pure device is offered only together
// with hardware vertex processing, so its flag has no effect when the first argument is false.
TEST(BehaviourCandidatesTest, OfferHardwareModesOnlyWithTransformAndLighting) {
    DWORD out[MaxBehaviourCandidates];
    ASSERT_EQ(BehaviourCandidates(true, true, out), 4);
    EXPECT_EQ(out[0], DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE));
    EXPECT_EQ(out[1], DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    EXPECT_EQ(out[2], DWORD(D3DCREATE_MIXED_VERTEXPROCESSING));
    EXPECT_EQ(out[3], DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    ASSERT_EQ(BehaviourCandidates(true, false, out), 3);
    EXPECT_EQ(out[0], DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    ASSERT_EQ(BehaviourCandidates(false, true, out), 1);
    EXPECT_EQ(out[0], DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
}

// windowedOk runs parallel to the device types and matters only when a window is asked for: the
// last case picks the hardware device although its entry is false. The reference device also needs
// allowReference.
TEST(ChooseDeviceRecordTest, HardwareFirstThenSoftwareThenReference) {
    const D3DDEVTYPE all[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF};
    const bool windowedAll[] = {true, true, false};
    const bool windowedNone[] = {false, false, false};
    struct Case {
        const bool* windowedOk;
        bool windowed, disableHardware, allowReference;
        int expected;
    } cases[] = {
        {windowedAll, false, false, false, 0},
        {windowedAll, false, true, false, 1},
        {windowedAll, true, true, true, 1},   // software wins over the reference
        {windowedNone, true, false, false, -1},
        {windowedNone, true, false, true, 2},  // the reference need not render windowed
        {windowedNone, false, false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseDeviceRecord(all, c.windowedOk, 3, c.windowed, c.disableHardware, c.allowReference),
                  c.expected);
    }
    const D3DDEVTYPE halOnly[] = {D3DDEVTYPE_HAL};
    // Allowing the reference device does not help when the list has none.
    EXPECT_EQ(ChooseDeviceRecord(halOnly, windowedAll, 1, false, true, true), -1);
    const D3DDEVTYPE refAndSw[] = {D3DDEVTYPE_REF, D3DDEVTYPE_SW};
    // The device type decides, not its position: software at 1 is taken ahead of the reference at
    // 0.
    EXPECT_EQ(ChooseDeviceRecord(refAndSw, windowedAll, 2, false, false, true), 1);
}

}  // namespace
