// The configuration dialog and the settings it stores, against the real registry
// and the real dialog, driven by messages.
#include <gtest/gtest.h>

#include "app/win_browser.h"
#include "resources/resource_ids.h"
#include "tests/app/win_app_fixture.h"
#include "tests/app/win_dialog_script.h"

namespace {

using Script = DialogScript;

// Loading must create the missing key but put no values into it. The numbers stay 0 and the
// address empty.
TEST_F(AppTest, AUserWithoutTheKey) {
    ASSERT_FALSE(KeyExists());
    app->LoadSettings();
    EXPECT_TRUE(KeyExists());
    EXPECT_EQ(ValueCount(), 0);
    EXPECT_EQ(app->settings.Number(SpeedSetting), 0);
    EXPECT_EQ(app->settings.Number(WindStrengthSetting), 0);
    EXPECT_EQ(app->settings.Number(WaterQualitySetting), 0);
    EXPECT_STREQ(app->settings.Text(WebAddressSetting), "");
    EXPECT_EQ(app->volume, 101);
    // An absent balance stays at 50, whereas a stored balance out of range is replaced by 51, as
    // the table of the next test shows.
    EXPECT_EQ(app->balance, 50);
    EXPECT_EQ(app->mute, 0);
}

// Each row stores one value in an otherwise empty key, loads it and compares the matching member.
// The rows sit on the edges of the accepted ranges: a volume of 0 or 102 becomes 101 while 64 is
// kept, and a balance of 101 is kept while 102 becomes 51.
TEST_F(AppTest, StoredValuesAsTheyLoad) {
    const struct {
        const char* name;
        DWORD stored;
        int64_t loaded;
    } cases[] = {
        // The scene settings are used as stored; the dialog clamps them.
        {"Speed", 0, 0},
        {"Water Quality", 20, 20},
        {"Wind Srength", 500, 500},
        // The sound values are repaired.
        {"Dozorid Sound", 0, 101},
        {"Dozorid Sound", 102, 101},
        {"Dozorid Sound", 0xFFFFFFFF, 101},
        {"Dozorid Sound", 64, 64},
        {"Sound Balance", 0, 51},
        {"Sound Balance", 101, 101},
        {"Sound Balance", 102, 51},
        {"Mute", 1, 1},
    };
    for (const auto& c : cases) {
        // Without this, values from earlier rows would still be in the key and be loaded along
        // with the current one.
        RemoveKey();
        PutDword(c.name, c.stored);
        auto& a = *app;
        // The members are put back as well, because an absent or unfitting value leaves the old
        // one standing. The table is emptied before it is defined again; defining on top of the
        // old entries would add to them and not reset them.
        a.settings = AppSettings{};
        DefineVelmarisSettings(&a.settings);
        a.volume = 0;
        a.balance = 50;
        a.mute = 0;
        a.LoadSettings();
        const std::string name = c.name;
        // Picks the member that belongs to the value name; the last branch takes any other name as
        // Mute, so a row with a new name needs its own branch here.
        const int64_t loaded = name == "Speed"           ? a.settings.Number(SpeedSetting)
                               : name == "Water Quality" ? a.settings.Number(WaterQualitySetting)
                               : name == "Wind Srength"  ? a.settings.Number(WindStrengthSetting)
                               : name == "Dozorid Sound" ? a.volume
                               : name == "Sound Balance" ? a.balance
                                                         : a.mute;
        EXPECT_EQ(loaded, c.loaded) << c.name << " " << c.stored;
    }
    RemoveKey();
    PutText("URL1", "http://orrintal.example/velmaris");
    app->LoadSettings();
    EXPECT_STREQ(app->settings.Text(WebAddressSetting), "http://orrintal.example/velmaris");
    // The address loaded just before must survive, which shows that a value that is too long is
    // skipped and not cut.
    PutText("URL1", std::string(256, 'u'));  // 257 bytes with the terminator: does not fit
    app->LoadSettings();
    EXPECT_STREQ(app->settings.Text(WebAddressSetting), "http://orrintal.example/velmaris");
}

TEST_F(AppTest, OpeningAndCancellingWritesEveryWritableValueOnce) {
    PutText("URL1", "http://orrintal.example/");
    app->LoadSettings();
    Script script;
    // This step runs while the dialog is open, so it sees what opening alone has written, before
    // any button is pressed.
    script.Then([&](HWND dialog) {
        // Written at opening, with the values of that moment (balance unrepaired: 50).
        EXPECT_EQ(Stored("Speed"), 0);
        EXPECT_EQ(Stored("Wind Srength"), 0);
        EXPECT_EQ(Stored("Water Quality"), 0);
        EXPECT_EQ(Stored("Dozorid Sound"), 101);
        EXPECT_EQ(Stored("Sound Balance"), 50);
        EXPECT_EQ(Stored("Mute"), 0);
        EXPECT_EQ(Stored("AllScreensSame"), 0);
        // Someone else changes a value while the dialog is open: Cancel must load
        // it, not write over it.
        PutDword("Speed", 77);
        PutText("URL1", "http://changed.example/");
        Script::Slide(dialog, IDC_WIND_STRENGTH_TRACKBAR, 30);
        Script::Click(dialog, IDCANCEL);
    });
    // The steps are queued beforehand, because OpenConfigDialog is called inside Run and the
    // checks below need the state after the dialog has closed.
    script.Run([&] { app->OpenConfigDialog(); });
    // 77 was put into the key behind the dialog's back. Finding it both here and in the settings
    // shows that Cancel reads the key again and does not write the old 0 over it.
    EXPECT_EQ(Stored("Speed"), 77);
    EXPECT_EQ(app->settings.Number(SpeedSetting), 77);
    EXPECT_EQ(app->settings.Number(WindStrengthSetting), 0);  // the trackbar acts only on OK
    EXPECT_STREQ(app->settings.Text(WebAddressSetting), "http://changed.example/");
    EXPECT_EQ(ValueCount(), 8);  // the seven values and URL1, which the program never wrote
}

// The trackbar shows the number less one, held within its range: 0 would give -1 and shows 0, 20
// would give 19 and shows 8, 51 shows 50. OK stores the position plus one, so confirming without
// touching anything still turns 0 into 1 and 20 into 9, while 51 stays.
TEST_F(AppTest, TrackbarsShowTheStoredValuesAndOkStoresThePositions) {
    PutDword("Speed", 0);
    PutDword("Water Quality", 20);
    PutDword("Wind Srength", 51);
    app->LoadSettings();
    Script script;
    script.Then([&](HWND dialog) {
        const struct {
            int id, min, max, position;
        } bars[] = {{IDC_SPEED_TRACKBAR, 0, 100, 0}, {IDC_WIND_STRENGTH_TRACKBAR, 0, 100, 50},
                    {IDC_WATER_QUALITY_TRACKBAR, 0, 8, 8}};
        for (const auto& b : bars) {
            EXPECT_EQ(SendDlgItemMessageA(dialog, b.id, TBM_GETRANGEMIN, 0, 0), b.min) << b.id;
            EXPECT_EQ(SendDlgItemMessageA(dialog, b.id, TBM_GETRANGEMAX, 0, 0), b.max) << b.id;
            EXPECT_EQ(Script::Position(dialog, b.id), b.position) << b.id;
        }
        Script::Click(dialog, IDOK);
    });
    script.Run([&] { app->OpenConfigDialog(); });
    EXPECT_EQ(Stored("Speed"), 1);
    EXPECT_EQ(Stored("Water Quality"), 9);
    EXPECT_EQ(Stored("Wind Srength"), 51);

    Script moved;
    moved.Then([&](HWND dialog) {
        Script::Slide(dialog, IDC_SPEED_TRACKBAR, 100);
        Script::Slide(dialog, IDC_WATER_QUALITY_TRACKBAR, 0);
        Script::Click(dialog, IDOK);
    });
    moved.Run([&] { app->OpenConfigDialog(); });
    // Position 100 is stored as 101 and position 0 as 1, so a number saved through OK is at least
    // 1.
    EXPECT_EQ(app->settings.Number(SpeedSetting), 101);
    EXPECT_EQ(Stored("Speed"), 101);
    EXPECT_EQ(Stored("Water Quality"), 1);
}

// The sound dialog's OK changes the application's members at once but not the registry; they
// become lasting when the configuration dialog is confirmed too. Cancel there brings back 80 and
// 30 from the key. Mute was absent at first and returns to 0.
TEST_F(AppTest, CancelAfterConfirmingTheSoundDialogRestoresTheSoundValues) {
    PutDword("Dozorid Sound", 80);
    PutDword("Sound Balance", 30);
    app->LoadSettings();
    Script script;
    script.Then([](HWND dialog) { Script::Click(dialog, IDC_SOUND_SETTINGS_BUTTON); })
        .Then([](HWND sound) {
            EXPECT_EQ(Script::Text(sound), "Impostazioni Suono");
            // The two trackbars run in opposite directions: at position 100 the volume becomes 1,
            // its lowest accepted value, while the balance becomes 101, its highest.
            Script::Slide(sound, IDC_VOLUME_TRACKBAR, 100);
            Script::Slide(sound, IDC_BALANCE_TRACKBAR, 100);
            Script::SelectEntry(sound, IDC_SOUND_LIST, 0, CBN_SELENDOK);
            Script::Click(sound, IDOK);
        })
        .Then([&](HWND dialog) {
            EXPECT_EQ(Script::Text(dialog), "Velmaris Screensaver");
            EXPECT_EQ(app->volume, 1);
            EXPECT_EQ(app->balance, 101);
            EXPECT_EQ(app->mute, 1);
            Script::Click(dialog, IDCANCEL);
        });
    script.Run([&] { app->OpenConfigDialog(); });
    EXPECT_EQ(app->volume, 80);
    EXPECT_EQ(app->balance, 30);
    EXPECT_EQ(app->mute, 0);
    EXPECT_EQ(Stored("Dozorid Sound"), 80);

    // The same changes confirmed with OK reach the registry.
    Script confirmed;
    // Starts again from the restored volume of 80, so the 1 found in the registry at the end can
    // come only from this second round.
    confirmed.Then([](HWND dialog) { Script::Click(dialog, IDC_SOUND_SETTINGS_BUTTON); })
        .Then([](HWND sound) {
            Script::Slide(sound, IDC_VOLUME_TRACKBAR, 100);
            Script::Click(sound, IDOK);
        })
        .Then([](HWND dialog) { Script::Click(dialog, IDOK); });
    confirmed.Run([&] { app->OpenConfigDialog(); });
    EXPECT_EQ(Stored("Dozorid Sound"), 1);
}

// The adapters are added before the settings are loaded, and the pointer to the first one is kept
// so that the same record can be examined while the dialog is open and after Cancel. The display
// dialog's OK acts on the records at once; Cancel in the configuration dialog must undo that.
TEST_F(AppTest, CancelAfterTheDisplayDialogRestoresTheScreenSettings) {
    AdapterRecord* first = AddAdapter("First", {{640, 480, D3DFMT_X8R8G8B8, 0, D3DFMT_UNKNOWN}});
    AddAdapter("Second", {{800, 600, D3DFMT_R5G6B5, 0, D3DFMT_UNKNOWN}});
    app->LoadSettings();
    Script script;
    script.Then([](HWND dialog) { Script::Click(dialog, IDC_SCREEN_SETTINGS_BUTTON); })
        .Then([](HWND screens) {
            Script::Check(screens, IDC_DISABLE_HARDWARE, true);
            Script::Check(screens, IDC_REVERSE_ORDER, true);
            Script::Click(screens, IDOK);
        })
        .Then([&](HWND dialog) {
            // Control is back in the configuration dialog, and both choices must already be in
            // effect; otherwise the checks after Run would pass without anything having been
            // undone.
            EXPECT_TRUE(first->disableHardware);
            EXPECT_EQ(app->reverseOrder, 1u);
            Script::Click(dialog, IDCANCEL);
        });
    script.Run([&] { app->OpenConfigDialog(); });
    EXPECT_FALSE(first->disableHardware);
    EXPECT_EQ(app->reverseOrder, 0u);
}

TEST_F(AppTest, TheWebSiteButtonWithAnAddressThatIsNotAWebAddressStartsNothing) {
    // "calc.exe" would be started by the shell if it were handed on; the button
    // must drop it. The dialog stays usable afterwards.
    PutText("URL1", "calc.exe");
    app->LoadSettings();
    Script script;
    // The second step needs the configuration dialog to come up again after the button was
    // handled; its title is checked before it is cancelled.
    script.Then([](HWND dialog) { Script::Click(dialog, IDC_WEB_SITE_BUTTON); })
        .Then([](HWND dialog) {
            EXPECT_EQ(Script::Text(dialog), "Velmaris Screensaver");
            Script::Click(dialog, IDCANCEL);
        });
    script.Run([&] { app->OpenConfigDialog(); });
    // Asks the launcher directly as well, since the dialog gives no result that would show the
    // address was refused.
    EXPECT_FALSE(LaunchDefaultBrowser("calc.exe"));
}

}  // namespace
