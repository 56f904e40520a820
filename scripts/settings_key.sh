# The saver's settings key, for the scripts and the tests that read or plant settings.
# The program names the same key in app/win_derud_screensaver.cpp; the installer gets
# it from scripts/package.sh.
VELMARIS_KEY_PATH='Software\Orrintal Software\Screensavers\Velmaris'  # below HKEY_CURRENT_USER
VELMARIS_KEY="HKCU\\$VELMARIS_KEY_PATH"
