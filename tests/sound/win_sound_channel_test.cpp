/*
 * Runs SoundChannel against a recording double of DirectSound and a wave built in memory, then
 * once against the machine's real DirectSound. The usual path is Prepare, Open, PlayLoop, after
 * which a test reads what the double recorded: levels, format, bytes, play flags and the order of
 * releases. The double, `theWave` and `lookups` are globals shared by the tests, so SetUp restores
 * them before each one. Tests that loop over cases reset the double themselves where leftovers
 * would spoil a check.
 */
#include "sound/win_sound_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/doubles/fake_dsound.h"

namespace {

// Canonical header plus `samples` bytes counting up from 1, so a copy can be checked.
std::vector<uint8_t> MakeWave(uint16_t channels, uint16_t bits, uint32_t rate, uint32_t samples) {
    // `samples` counts bytes of sound, not frames: 6 bytes of 8-bit stereo are 3 frames. The
    // header takes the first 44 bytes.
    std::vector<uint8_t> b(44 + samples);
    // RIFF fields are little-endian, so the low byte goes first; `at` is a byte offset into the
    // file.
    auto put16 = [&](size_t at, uint32_t v) { b[at] = v & 0xFF, b[at + 1] = (v >> 8) & 0xFF; };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    memcpy(&b[0], "RIFF", 4);
    put32(4, 36 + samples);
    memcpy(&b[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, channels);
    put32(24, rate);
    // Bytes per frame: 2 channels of 8 bits give 2, and at 22050 Hz the byte rate below becomes
    // 44100.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    put32(28, rate * align);
    put16(32, align);
    put16(34, bits);
    memcpy(&b[36], "data", 4);
    put32(40, samples);
    for (uint32_t i = 0; i < samples; ++i) b[44 + i] = static_cast<uint8_t>(i + 1);
    return b;
}

std::vector<uint8_t> theWave;
int lookups = 0;

bool TestWave(int resourceId, const void** bytes, DWORD* size) {
    // Counted before the id is checked, so a refused lookup shows up too.
    ++lookups;
    // 145 is the one id that resolves; any other, or an emptied wave, acts as a missing resource.
    if (resourceId != 145 || theWave.empty()) return false;
    *bytes = theWave.data();
    *size = static_cast<DWORD>(theWave.size());
    return true;
}

class SoundChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheFakeSound().Reset();
        theWave = MakeWave(1, 16, 11025, 64);
        lookups = 0;
    }
    void TearDown() override { theWave.clear(); }

    // A channel that uses the double; `window` is only handed on.
    void Prepare(SoundChannel& channel) {
        // Both substitutes must be in place before Open and PlayLoop, otherwise the channel would
        // turn to its own sources.
        channel.UseDirectSound(FakeDirectSoundCreate);
        channel.UseWaveSource(TestWave);
    }
    HWND window = reinterpret_cast<HWND>(0x1234);
};

TEST_F(SoundChannelTest, OpenBindsTheDefaultDeviceToTheWindow) {
    SoundChannel channel;
    Prepare(channel);
    channel.Open(window, 100, 50);
    ASSERT_TRUE(channel.IsReady());
    ASSERT_EQ(TheFakeSound().devices.size(), 1u);
    EXPECT_EQ(TheFakeSound().devices[0]->cooperativeWindow, window);
    EXPECT_EQ(TheFakeSound().devices[0]->cooperativeLevel, static_cast<DWORD>(DSSCL_NORMAL));
}

TEST_F(SoundChannelTest, LevelsReachTheBufferInHundredthsOfADecibel) {
    // Volume is level * 30 - 3000 and pan is level * 100 - 5000, so level 50 gives -1500 and 0.
    // The row for 101 pins that levels are not clamped at 100.
    const struct {
        int32_t level;
        LONG volume;
        LONG pan;
    } cases[] = {{0, -3000, -5000}, {50, -1500, 0}, {100, 0, 5000}, {101, 30, 5100}};
    for (const auto& c : cases) {
        SoundChannel channel;
        Prepare(channel);
        channel.Open(window, c.level, c.level);
        channel.PlayLoop(145, false);
        FakeSoundBuffer* buffer = TheFakeSound().LastBuffer();
        ASSERT_NE(buffer, nullptr);
        // back() on an empty vector is undefined, so the test stops here if no volume was ever
        // set.
        ASSERT_FALSE(buffer->volumes.empty());
        EXPECT_EQ(buffer->volumes.back(), c.volume) << c.level;
        EXPECT_EQ(buffer->pans.back(), c.pan) << c.level;
        // Levels changed while playing are applied at once.
        channel.SetVolumeLevel(50);
        channel.SetBalanceLevel(0);
        EXPECT_EQ(buffer->volumes.back(), -1500);
        EXPECT_EQ(buffer->pans.back(), -5000);
    }
}

TEST_F(SoundChannelTest, LevelsSetBeforeAnyBufferAreAppliedByTheNextLoop) {
    SoundChannel channel;
    Prepare(channel);
    channel.Open(window, 100, 50);
    channel.SetVolumeLevel(0);
    channel.SetBalanceLevel(100);
    EXPECT_TRUE(TheFakeSound().buffers.empty());
    channel.PlayLoop(145, false);
    FakeSoundBuffer* buffer = TheFakeSound().LastBuffer();
    ASSERT_NE(buffer, nullptr);
    // Comparing the whole list shows that the buffer got one volume, from level 0; the 100 given
    // to Open was replaced before it could reach a buffer.
    EXPECT_EQ(buffer->volumes, std::vector<LONG>{-3000});
    EXPECT_EQ(buffer->pans, std::vector<LONG>{5000});
}

TEST_F(SoundChannelTest, TheBufferHoldsTheWholeSoundInItsOwnFormat) {
    theWave = MakeWave(2, 8, 22050, 6);
    SoundChannel channel;
    Prepare(channel);
    channel.Open(window, 100, 50);
    channel.PlayLoop(145, false);
    FakeSoundBuffer* buffer = TheFakeSound().LastBuffer();
    ASSERT_NE(buffer, nullptr);
    // An exact match, so an additional capability flag fails the test as well.
    EXPECT_EQ(buffer->description.dwFlags, static_cast<DWORD>(DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME));
    // Only the sound data counts: 6 bytes, without the 44 of the header.
    EXPECT_EQ(buffer->description.dwBufferBytes, 6u);
    EXPECT_EQ(buffer->format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(buffer->format.nChannels, 2);
    EXPECT_EQ(buffer->format.nSamplesPerSec, 22050u);
    EXPECT_EQ(buffer->format.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(buffer->format.nBlockAlign, 2);
    EXPECT_EQ(buffer->format.wBitsPerSample, 8);
    EXPECT_EQ(buffer->data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(buffer->locked);
    EXPECT_EQ(buffer->playFlags, std::vector<DWORD>{DSBPLAY_LOOPING});
}

TEST_F(SoundChannelTest, EveryLoopReplacesTheBuffer) {
    SoundChannel channel;
    Prepare(channel);
    channel.Open(window, 100, 50);
    channel.PlayLoop(145, false);
    channel.PlayLoop(145, false);
    FakeSound& fake = TheFakeSound();
    ASSERT_EQ(fake.buffers.size(), 2u);
    // The double keeps released buffers in its list, which is why the first one can still be
    // examined.
    EXPECT_TRUE(fake.buffers[0]->released);
    EXPECT_FALSE(fake.buffers[0]->playing);
    EXPECT_FALSE(fake.buffers[1]->released);
    EXPECT_TRUE(fake.buffers[1]->playing);
    EXPECT_EQ(channel.Buffer(), fake.buffers[1].get());
}

TEST_F(SoundChannelTest, HoldOffAndStopping) {
    SoundChannel channel;
    Prepare(channel);
    channel.SetStopped(false);  // nothing to play yet: no effect, no crash
    channel.Open(window, 100, 50);
    // With true the buffer is made but not started; SetStopped(false) starts it later, looping as
    // usual.
    channel.PlayLoop(145, true);
    FakeSoundBuffer* buffer = TheFakeSound().LastBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->playFlags.empty());
    channel.SetStopped(false);
    EXPECT_TRUE(buffer->playing);
    EXPECT_EQ(buffer->playFlags, std::vector<DWORD>{DSBPLAY_LOOPING});
    channel.SetStopped(true);
    EXPECT_FALSE(buffer->playing);
    EXPECT_EQ(buffer->stops, 1);
}

TEST_F(SoundChannelTest, FailuresLeaveTheChannelSilent) {
    enum Step { Create, Cooperative, Buffer, Lock, NoResource };
    // Each turn makes one step fail and leaves the others working.
    for (Step step : {Create, Cooperative, Buffer, Lock, NoResource}) {
        TheFakeSound().Reset();
        FakeSound& fake = TheFakeSound();
        if (step == Create) fake.createResult = DSERR_NODRIVER;
        if (step == Cooperative) fake.cooperativeResult = DSERR_INVALIDPARAM;
        if (step == Buffer) fake.bufferResult = DSERR_OUTOFMEMORY;
        if (step == Lock) fake.lockResult = DSERR_BUFFERLOST;
        {
            SoundChannel channel;
            Prepare(channel);
            channel.Open(window, 100, 50);
            // Only a failure inside Open leaves the channel not ready. A failed buffer, lock or
            // lookup costs the sound but keeps the device.
            EXPECT_EQ(channel.IsReady(), step != Create && step != Cooperative) << step;
            channel.PlayLoop(step == NoResource ? 146 : 145, false);
            // Asking a channel without a buffer to play must do nothing.
            channel.SetStopped(false);
            EXPECT_EQ(channel.Buffer(), nullptr) << step;
            // Checked while the channel is still alive: in the Lock step a buffer that was made
            // but could not be filled must already be gone.
            for (auto& buffer : fake.buffers) EXPECT_TRUE(buffer->released) << step;
        }
        // The channel's scope has ended, so a device whose cooperative level was refused must have
        // been released by now.
        for (auto& device : fake.devices) EXPECT_TRUE(device->released) << step;
    }
}

TEST_F(SoundChannelTest, ImplausibleWavesAreRefusedBeforeAnyBufferIsMade) {
    // Changing the low byte is enough, since these fields hold small values: channels go from 1 to
    // 0, alignment from 2 to 3, and the data size from 64 to 65, one byte more than the file
    // holds.
    const struct {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"zero channels", 22, 0},
        {"block alignment that does not match", 32, 3},
        {"data size past the end", 40, 65},
    };
    for (const auto& c : cases) {
        TheFakeSound().Reset();
        // Rebuilt each turn so that the previous case's bad byte does not carry over.
        theWave = MakeWave(1, 16, 11025, 64);
        theWave[c.at] = c.value;
        SoundChannel channel;
        Prepare(channel);
        channel.Open(window, 100, 50);
        channel.PlayLoop(145, false);
        EXPECT_TRUE(TheFakeSound().buffers.empty()) << c.what;
        EXPECT_EQ(channel.Buffer(), nullptr) << c.what;
    }
    // One byte short of the 44-byte header.
    theWave.resize(43);
    SoundChannel channel;
    Prepare(channel);
    channel.Open(window, 100, 50);
    channel.PlayLoop(145, false);
    EXPECT_TRUE(TheFakeSound().buffers.empty());
}

TEST_F(SoundChannelTest, NotReadyMeansNoLookupAtAll) {
    SoundChannel channel;
    Prepare(channel);
    // Open was never called, so PlayLoop must return before it asks for the resource.
    channel.PlayLoop(145, false);
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(TheFakeSound().devices.empty());
}

TEST_F(SoundChannelTest, ReleasesTheBufferBeforeTheDevice) {
    {
        SoundChannel channel;
        Prepare(channel);
        channel.Open(window, 100, 50);
        channel.PlayLoop(145, false);
    }
    EXPECT_EQ(TheFakeSound().releases, (std::vector<std::string>{"buffer 0", "device 0"}));
    // A second Open drops the first device and its buffer, in the same order.
    TheFakeSound().Reset();
    SoundChannel channel;
    Prepare(channel);
    channel.Open(window, 100, 50);
    channel.PlayLoop(145, false);
    channel.Open(window, 100, 50);
    // The second device is still in use here, so only the first pair appears. Open does not
    // restart the loop, hence the null buffer below.
    EXPECT_EQ(TheFakeSound().releases, (std::vector<std::string>{"buffer 0", "device 0"}));
    EXPECT_EQ(channel.Buffer(), nullptr);
    EXPECT_TRUE(channel.IsReady());
}

// The real DirectSound of this machine. Without a sound device (Wine on a machine
// without a sound card) the channel must stay closed and quiet; with one (an ALSA
// null device will do) the loop must really play.
TEST_F(SoundChannelTest, RealDirectSoundPlaysOrStaysSilent) {
    HWND owner = CreateWindowA("STATIC", "sound", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    {
        SoundChannel channel;
        // Only the wave is substituted; without UseDirectSound the channel opens the system's
        // DirectSound, which needs a real window.
        channel.UseWaveSource(TestWave);
        // 22050 bytes of 16-bit mono at 11025 Hz last one second, so the status checks below rely
        // on looping rather than on timing.
        theWave = MakeWave(1, 16, 11025, 22050);
        channel.Open(owner, 100, 50);
        channel.PlayLoop(145, false);
        if (!channel.IsReady()) {
            EXPECT_EQ(channel.Buffer(), nullptr);
        } else {
            ASSERT_NE(channel.Buffer(), nullptr);
            DWORD status = 0;
            channel.Buffer()->GetStatus(&status);
            EXPECT_TRUE(status & DSBSTATUS_PLAYING);
            EXPECT_TRUE(status & DSBSTATUS_LOOPING);
            // Starts at 1, above DirectSound's maximum of 0, so a value that was never written
            // cannot pass for a result.
            LONG volume = 1;
            channel.SetVolumeLevel(0);
            channel.Buffer()->GetVolume(&volume);
            EXPECT_EQ(volume, -3000);
            channel.SetStopped(true);
            channel.Buffer()->GetStatus(&status);
            EXPECT_FALSE(status & DSBSTATUS_PLAYING);
        }
        // The test passes with or without a device, so the report records which branch ran.
        RecordProperty("real_sound_device", channel.IsReady() ? "yes" : "no");
    }
    DestroyWindow(owner);
}

}  // namespace
