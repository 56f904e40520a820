// The sound settings dialog with its live preview through the DirectSound double,
// and once more on this machine's real DirectSound.
#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/app/win_app_fixture.h"
#include "tests/app/win_dialog_script.h"

namespace {

using Script = DialogScript;

TEST_F(AppTest, SoundDialogShowsTheSettingsAndPreviewsThem) {
    // Stored values run from 1 to 101 and the trackbars from 0 to 100. The volume is turned round,
    // position = 101 - volume, so 101 gives 0; the balance is position = balance - 1, so 51 gives
    // 50.
    app->volume = 101;
    app->balance = 51;
    app->mute = 0;
    Script script;
    script.Then([&](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_VOLUME_TRACKBAR, TBM_GETRANGEMAX, 0, 0), 100);
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_BALANCE_TRACKBAR, TBM_GETRANGEMAX, 0, 0), 100);
        // Eleven ticks fit one every 10 positions from 0 to 100, both ends included.
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_VOLUME_TRACKBAR, TBM_GETNUMTICS, 0, 0), 11);
        EXPECT_EQ(Script::Position(dialog, IDC_VOLUME_TRACKBAR), 0);  // the top is the loudest
        EXPECT_EQ(Script::Position(dialog, IDC_BALANCE_TRACKBAR), 50);
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_GETCURSEL, 0, 0), 1);
        char entry[16] = "";
        SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
        EXPECT_STREQ(entry, "None");
        SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
        EXPECT_STREQ(entry, "Surf");

        // Opened for this dialog, buffer made with hold-off and then started.
        FakeSound& fake = TheFakeSound();
        ASSERT_EQ(fake.devices.size(), 1u);
        EXPECT_EQ(fake.devices[0]->cooperativeWindow, dialog);
        // The same buffer is watched through all the moves below, so the preview has to adjust
        // this buffer and not replace it.
        FakeSoundBuffer* buffer = fake.LastBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_TRUE(buffer->playing);
        EXPECT_EQ(buffer->volumes.back(), 0);
        EXPECT_EQ(buffer->pans.back(), 0);

        // The preview follows the thumbs.
        const struct {
            // Expected levels in hundredths of a decibel: the volume is -30 per position, so 50
            // gives -1500, and the pan is (position - 50) * 100, so 0 gives -5000.
            int id, position;
            LONG volume, pan;
        } moves[] = {
            {IDC_VOLUME_TRACKBAR, 100, -3000, 0}, {IDC_VOLUME_TRACKBAR, 50, -1500, 0},
            {IDC_VOLUME_TRACKBAR, 0, 0, 0},       {IDC_BALANCE_TRACKBAR, 0, 0, -5000},
            {IDC_BALANCE_TRACKBAR, 50, 0, 0},     {IDC_BALANCE_TRACKBAR, 100, 0, 5000},
        };
        for (const auto& m : moves) {
            // Slide sends its messages, so the new level is there on return. Volume and pan are
            // both checked after each move, to show that moving one thumb leaves the other level
            // alone.
            Script::Slide(dialog, m.id, m.position);
            EXPECT_EQ(buffer->volumes.back(), m.volume) << m.id << " " << m.position;
            EXPECT_EQ(buffer->pans.back(), m.pan) << m.id << " " << m.position;
        }
        // This list is driven by CBN_SELENDOK, where the mode list uses CBN_SELCHANGE. The message
        // is posted, so the silence is checked in the next step.
        Script::SelectEntry(dialog, IDC_SOUND_LIST, 0, CBN_SELENDOK);
    });
    script.Then([&](HWND) {
        EXPECT_FALSE(TheFakeSound().LastBuffer()->playing);
    });
    script.Then([&](HWND dialog) {
        Script::SelectEntry(dialog, IDC_SOUND_LIST, 1, CBN_SELENDOK);
    });
    script.Then([&](HWND dialog) {
        EXPECT_TRUE(TheFakeSound().LastBuffer()->playing);
        Script::Click(dialog, IDCANCEL);
    });
    script.Run([&] { app->OpenSoundDialog(nullptr); });
    // Cancel: the settings keep their values although the preview followed.
    EXPECT_EQ(app->volume, 101);
    EXPECT_EQ(app->balance, 51);
    EXPECT_EQ(app->mute, 0);
}

// Covers both ends and the middle of the conversion back: position 40 is stored as volume 101 - 40
// = 61, and balance position 100 as 101. Entry 0, "None", becomes mute 1.
TEST_F(AppTest, SoundDialogOkTakesThePositions) {
    const struct {
        int volumePosition, balancePosition, entry;
        int32_t volume, balance, mute;
    } cases[] = {
        {0, 0, 1, 101, 1, 0},
        {100, 50, 1, 1, 51, 0},
        {40, 100, 0, 61, 101, 1},
    };
    for (const auto& c : cases) {
        Script script;
        script.Then([&](HWND dialog) {
            Script::Slide(dialog, IDC_VOLUME_TRACKBAR, c.volumePosition);
            Script::Slide(dialog, IDC_BALANCE_TRACKBAR, c.balancePosition);
            Script::SelectEntry(dialog, IDC_SOUND_LIST, c.entry, CBN_SELENDOK);
            // The selection and this click are both posted and arrive in that order, so the dialog
            // knows the chosen entry before OK stores it.
            Script::Click(dialog, IDOK);
        });
        script.Run([&] { app->OpenSoundDialog(nullptr); });
        EXPECT_EQ(app->volume, c.volume);
        EXPECT_EQ(app->balance, c.balance);
        EXPECT_EQ(app->mute, c.mute);
    }
}

TEST_F(AppTest, MutedSoundDialogOpensOnNoneAndSilent) {
    for (int32_t mute : {1, 2}) {  // any non-zero mute is "None"; only 1 is silent
        app->mute = mute;
        app->volume = 70;
        app->balance = 20;
        Script script;
        script.Then([&](HWND dialog) {
            EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SOUND_LIST, CB_GETCURSEL, 0, 0), 0);
            FakeSoundBuffer* buffer = TheFakeSound().LastBuffer();
            ASSERT_NE(buffer, nullptr);
            // The buffer exists in both cases, muted or not. With mute 2 it plays although the
            // list says "None".
            EXPECT_EQ(buffer->playing, mute != 1) << mute;
            // Choosing the surf starts it at the trackbars' levels.
            Script::SelectEntry(dialog, IDC_SOUND_LIST, 1, CBN_SELENDOK);
        });
        script.Then([&](HWND dialog) {
            FakeSoundBuffer* buffer = TheFakeSound().LastBuffer();
            EXPECT_TRUE(buffer->playing);
            // Volume 70 is level 69, which gives -930, and balance 20 is level 19, which gives
            // -3100. The values are written out as in the conversion to show where they come from.
            EXPECT_EQ(buffer->volumes.back(), (69 - 100) * 30);
            EXPECT_EQ(buffer->pans.back(), (19 - 50) * 100);
            Script::Click(dialog, IDOK);
        });
        script.Run([&] { app->OpenSoundDialog(nullptr); });
        // Choosing the surf and pressing OK stores a plain 0, whichever non-zero value was there
        // before.
        EXPECT_EQ(app->mute, 0);
    }
}

// The real DirectSound has to be put in place before the dialog opens, since opening the dialog is
// what starts the preview.
TEST_F(AppTest, SoundDialogOnTheRealDirectSound) {
    // Without a sound device (Wine here) the dialog works and is silent; with one,
    // the preview plays.
    app->soundChannel.UseDirectSound(SystemDirectSoundCreate);
    Script script;
    script.Then([&](HWND dialog) {
        // Either outcome passes, depending on the machine: a ready channel must have a playing
        // buffer, and one that is not ready must have none.
        if (app->soundChannel.IsReady()) {
            ASSERT_NE(app->soundChannel.Buffer(), nullptr);
            DWORD status = 0;
            app->soundChannel.Buffer()->GetStatus(&status);
            EXPECT_TRUE(status & DSBSTATUS_PLAYING);
        } else {
            EXPECT_EQ(app->soundChannel.Buffer(), nullptr);
        }
        Script::Slide(dialog, IDC_VOLUME_TRACKBAR, 30);
        Script::SelectEntry(dialog, IDC_SOUND_LIST, 0, CBN_SELENDOK);
        Script::Click(dialog, IDOK);
    });
    script.Run([&] { app->OpenSoundDialog(nullptr); });
    // Position 30 is stored as 101 - 30 = 71, with or without a sound device.
    EXPECT_EQ(app->volume, 71);
    EXPECT_EQ(app->mute, 1);
}

}  // namespace
