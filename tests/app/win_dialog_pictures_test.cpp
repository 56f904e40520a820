// Not tests: they hold dialogs open for a few seconds so that a screenshot can be
// taken of them as Wine draws them (docs/dialog_*.png). Run with
//   app_win_tests.exe --gtest_also_run_disabled_tests --gtest_filter=*Picture*
#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tests/app/win_app_fixture.h"
#include "tests/app/win_dialog_script.h"

namespace {

TEST_F(AppTest, DISABLED_PictureOfTheDisplayDialogForTwoMonitors) {
    AdapterRecord* first = AddAdapter("Wine Direct3D Adapter 1", {{640, 480, D3DFMT_X8R8G8B8, 0, D3DFMT_UNKNOWN},
                                                                  {1024, 768, D3DFMT_X8R8G8B8, 0, D3DFMT_UNKNOWN}});
    first->savedWidth = 1024;
    first->savedHeight = 768;
    first->savedFormat = D3DFMT_X8R8G8B8;
    AddAdapter("Wine Direct3D Adapter 2", {{800, 600, D3DFMT_R5G6B5, 0, D3DFMT_UNKNOWN}});
    DialogScript script;
    script.Hold(6000).Then([](HWND dialog) { DialogScript::Click(dialog, IDCANCEL); });
    script.Run([&] { app->OpenScreenSettingsDialog(nullptr); });
}

TEST_F(AppTest, DISABLED_PictureOfTheSoundDialog) {
    app->volume = 80;
    app->balance = 51;
    DialogScript script;
    script.Hold(6000).Then([](HWND dialog) { DialogScript::Click(dialog, IDCANCEL); });
    script.Run([&] { app->OpenSoundDialog(nullptr); });
}

}  // namespace
