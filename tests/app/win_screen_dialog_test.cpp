// The display settings dialogs 200 and 201 on hand-made adapter tables.
#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/app/win_app_fixture.h"
#include "tests/app/win_dialog_script.h"

namespace {

using Script = DialogScript;

const ModeRecord Mode640 = {640, 480, D3DFMT_X8R8G8B8, 0, D3DFMT_UNKNOWN};
const ModeRecord Mode800 = {800, 600, D3DFMT_R5G6B5, 0, D3DFMT_UNKNOWN};
// A 24-bit format, which the mode list nevertheless shows as "32 bit color".
const ModeRecord Mode1024 = {1024, 768, D3DFMT_R8G8B8, 0, D3DFMT_UNKNOWN};

// Reads a combo box in display order. CB_GETLBTEXT is given no buffer size, so an entry has to fit
// into 128 bytes with its terminator.
std::vector<std::string> ListEntries(HWND dialog, int id) {
    std::vector<std::string> entries;
    const int count = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = "";
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// The expected text comes from the resources of the test program itself; an id that is not there
// gives an empty string.
std::string String(int id) {
    char text[512] = "";
    LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof(text));
    return text;
}

TEST_F(AppTest, OneAdapterGetsThePageWithoutTabsRadiosOrReverseOrder) {
    AdapterRecord* adapter = AddAdapter("Scheda Uno", {Mode640, Mode800});
    adapter->leaveBlack = true;  // cannot be changed here, and does not disable anything
    // Width, height and format together match Mode800. It is the second mode, and "Automatic"
    // takes index 0, so the list has to open on entry 2.
    adapter->savedWidth = 800;
    adapter->savedHeight = 600;
    adapter->savedFormat = D3DFMT_R5G6B5;
    Script script;
    script.Then([&](HWND dialog) {
        EXPECT_EQ(Script::Text(dialog), "Vedi Impostazioni");
        for (int absent : {IDC_MONITOR_TABS, IDC_MONITOR_USAGE_GROUP, IDC_SHOW_SAVER, IDC_LEAVE_BLACK,
                           IDC_DUAL_MONITOR_GROUP, IDC_REVERSE_ORDER})
            EXPECT_EQ(GetDlgItem(dialog, absent), nullptr) << absent;
        EXPECT_EQ(Script::ItemText(dialog, IDC_ADAPTER_NAME), "Scheda Uno");
        EXPECT_EQ(Script::ItemText(dialog, IDC_RENDERING_TEXT), String(2210));
        EXPECT_EQ(Script::ItemText(dialog, IDC_DISABLE_HARDWARE), "&Disabilita hardware di rendering 3D");
        EXPECT_TRUE(Script::Enabled(dialog, IDC_MODE_LIST));
        EXPECT_EQ(ListEntries(dialog, IDC_MODE_LIST),
                  (std::vector<std::string>{"Automatic", "640 by 480, 32 bit color", "800 by 600, 16 bit color"}));
        EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_MODE_LIST, CB_GETCURSEL, 0, 0), 2);
        // CB_SETCURSEL sends no notification by itself, so SelectEntry posts one. The dialog
        // handles it after this step has returned, which is why the result is checked in the next
        // step.
        Script::SelectEntry(dialog, IDC_MODE_LIST, 1, CBN_SELCHANGE);
    });
    script.Then([&](HWND dialog) {
        // The choice is written to the adapter record at once, before OK is pressed.
        EXPECT_EQ(adapter->savedWidth, 640u);
        EXPECT_EQ(adapter->savedFormat, D3DFMT_X8R8G8B8);
        Script::SelectEntry(dialog, IDC_MODE_LIST, 0, CBN_SELCHANGE);
    });
    script.Then([&](HWND dialog) {
        // "Automatic" is stored as a size of 0 by 0 with an unknown format.
        EXPECT_EQ(adapter->savedWidth, 0u);
        EXPECT_EQ(adapter->savedHeight, 0u);
        EXPECT_EQ(adapter->savedFormat, D3DFMT_UNKNOWN);
        Script::Click(dialog, IDOK);
    });
    script.Run([&] { app->OpenScreenSettingsDialog(nullptr); });
    EXPECT_EQ(adapter->savedWidth, 0u);  // OK keeps the edits in memory
    EXPECT_TRUE(adapter->leaveBlack);
}

// Edits both tabs and the reverse order, checks that the edits have reached the records, then
// cancels and expects the values from before the dialog opened.
TEST_F(AppTest, CancelRestoresEveryTabAndTheReverseOrder) {
    AdapterRecord* first = AddAdapter("Prima", {Mode640, Mode800});
    AdapterRecord* second = AddAdapter("Seconda", {Mode800, Mode1024});
    Script script;
    script.Then([&](HWND dialog) {
        HWND tabs = GetDlgItem(dialog, IDC_MONITOR_TABS);
        // A failed ASSERT leaves this step, not the test: the script goes on with its next step on
        // a later tick.
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
        char label[32] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = label;
        item.cchTextMax = sizeof(label);
        // Tab indexes count from 0 and the labels from 1, so index 1 is "Monitor 2". The control
        // copies the label into the buffer named in the item.
        SendMessageA(tabs, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(label, "Monitor 2");
        EXPECT_TRUE(Script::Checked(dialog, IDC_SHOW_SAVER));

        // First tab: no hardware, a mode, reverse order. Turning the hardware off
        // refills the page, so the mode is chosen in a step of its own.
        Script::Check(dialog, IDC_DISABLE_HARDWARE, true);
    });
    script.Then([&](HWND dialog) {
        Script::SelectEntry(dialog, IDC_MODE_LIST, 2, CBN_SELCHANGE);
        Script::Check(dialog, IDC_REVERSE_ORDER, true);
    });
    script.Then([&](HWND dialog) {
        EXPECT_TRUE(first->disableHardware);
        EXPECT_EQ(first->savedWidth, 800u);
        EXPECT_EQ(Script::ItemText(dialog, IDC_RENDERING_TEXT), String(2211));
        // SelectTab sends its messages instead of posting them, so the page already shows the
        // second adapter when it returns and can be checked in the same step.
        Script::SelectTab(dialog, IDC_MONITOR_TABS, 1);
        EXPECT_EQ(Script::ItemText(dialog, IDC_ADAPTER_NAME), "Seconda");
        EXPECT_EQ(ListEntries(dialog, IDC_MODE_LIST),
                  (std::vector<std::string>{"Automatic", "800 by 600, 16 bit color", "1024 by 768, 32 bit color"}));
        // Second tab: leave it black.
        SendDlgItemMessageA(dialog, IDC_SHOW_SAVER, BM_SETCHECK, BST_UNCHECKED, 0);
        // BM_SETCHECK does not clear the other radio button of a pair, so the first one had to be
        // unchecked by hand, as a real click would do.
        Script::Check(dialog, IDC_LEAVE_BLACK, true);
    });
    script.Then([&](HWND dialog) {
        EXPECT_TRUE(second->leaveBlack);
        EXPECT_FALSE(first->leaveBlack);
        // A screen left black needs no mode, so the whole mode group is disabled. On the
        // single-adapter page, leaveBlack has no such effect.
        for (int id : {IDC_MODE_LIST, IDC_MODE_LABEL, IDC_MODE_GROUP, IDC_MODE_NOTE})
            EXPECT_FALSE(Script::Enabled(dialog, id)) << id;
        // Set on the first tab and still in force after the change of tab, so Cancel really has
        // something to undo.
        EXPECT_EQ(app->reverseOrder, 1u);
        Script::Click(dialog, IDCANCEL);
    });
    script.Run([&] { app->OpenScreenSettingsDialog(nullptr); });
    EXPECT_FALSE(first->disableHardware);
    EXPECT_EQ(first->savedWidth, 0u);
    EXPECT_FALSE(second->leaveBlack);
    EXPECT_EQ(app->reverseOrder, 0u);
}

TEST_F(AppTest, SingleScreenShowsOnlyThePreferredAdaptersPage) {
    AdapterRecord* software = AddAdapter("Solo Software", {Mode640});
    // Without hardware rendering the first adapter is not the preferred one. The page must
    // therefore show the second, which rules out a dialog that simply takes the first in the
    // table.
    software->hasHardwareType = software->hardwareUsable = false;
    AdapterRecord* hardware = AddAdapter("Con Hardware", {Mode800});
    app->options.singleScreen = true;
    Script script;
    script.Then([](HWND dialog) {
        EXPECT_EQ(GetDlgItem(dialog, IDC_MONITOR_TABS), nullptr);  // dialog 200 despite two adapters
        EXPECT_EQ(Script::ItemText(dialog, IDC_ADAPTER_NAME), "Con Hardware");
        Script::Check(dialog, IDC_DISABLE_HARDWARE, true);
    });
    // A step of its own, so that the posted click on the check box is handled before OK closes the
    // dialog.
    script.Then([](HWND dialog) { Script::Click(dialog, IDOK); });
    script.Run([&] { app->OpenScreenSettingsDialog(nullptr); });
    EXPECT_TRUE(hardware->disableHardware);
    EXPECT_FALSE(software->disableHardware);
}

// Goes from the dialog to a message box and back, twice. The steps need no window handles of their
// own, because DialogScript passes whichever dialog is enabled at that tick.
TEST_F(AppTest, HelpButtonExplainsTheSelectedMonitor) {
    AdapterRecord* hardwareOnly = AddAdapter("Solo Hardware", {Mode640});
    hardwareOnly->hasSoftwareType = hardwareOnly->softwareUsable = false;
    AdapterRecord* softwareOnly = AddAdapter("Solo Software", {Mode800});
    softwareOnly->hasHardwareType = softwareOnly->hardwareUsable = false;
    Script script;
    script.Then([](HWND dialog) {
        // Hardware off on an adapter that has nothing else: it cannot draw.
        Script::Check(dialog, IDC_DISABLE_HARDWARE, true);
    });
    script.Then([](HWND dialog) {
        EXPECT_EQ(Script::ItemText(dialog, IDC_RENDERING_TEXT), String(2212));
        // With nothing left to draw with, the page shows "leave black" as chosen and locks both
        // radio buttons, so the user cannot ask for a saver on this screen.
        EXPECT_TRUE(Script::Checked(dialog, IDC_LEAVE_BLACK));
        EXPECT_FALSE(Script::Checked(dialog, IDC_SHOW_SAVER));
        EXPECT_FALSE(Script::Enabled(dialog, IDC_SHOW_SAVER));
        EXPECT_FALSE(Script::Enabled(dialog, IDC_LEAVE_BLACK));
        EXPECT_FALSE(Script::Enabled(dialog, IDC_MODE_LIST));
        // The click must be posted. If it were sent, the message box would run its loop inside
        // this step, the script would still count as busy, and no later tick could close the box.
        Script::Click(dialog, IDC_RENDERING_HELP);
    });
    // The box is a dialog window too, and it disables its owner while open, so it is now the one
    // in front.
    script.Then([](HWND box) {
        EXPECT_EQ(Script::Text(box), "Solo Hardware");
        EXPECT_EQ(Script::MessageText(box), String(2209));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    script.Then([](HWND dialog) {
        Script::SelectTab(dialog, IDC_MONITOR_TABS, 1);
        EXPECT_EQ(Script::ItemText(dialog, IDC_RENDERING_TEXT), String(2211));
        // There is no hardware rendering to turn off here, but leaving the screen black remains a
        // choice, unlike on the first tab.
        EXPECT_FALSE(Script::Enabled(dialog, IDC_DISABLE_HARDWARE));
        EXPECT_TRUE(Script::Enabled(dialog, IDC_LEAVE_BLACK));
        Script::Click(dialog, IDC_RENDERING_HELP);
    });
    script.Then([](HWND box) {
        EXPECT_EQ(Script::Text(box), "Solo Software");
        EXPECT_EQ(Script::MessageText(box), String(2204));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    script.Then([](HWND dialog) { Script::Click(dialog, IDOK); });
    script.Run([&] { app->OpenScreenSettingsDialog(nullptr); });
    EXPECT_TRUE(hardwareOnly->disableHardware);
}

}  // namespace
