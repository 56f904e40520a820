// CDerudScreensaver: the Velmaris application on top of the saver host. It adds
// the settings, the dialogs and one scene per display unit.
#pragma once

#include "host/win_screensaver.h"

class CDerudScreensaver : public CD3DScreensaver {
public:
    CDerudScreensaver();
    ~CDerudScreensaver();
};

// The key below HKEY_CURRENT_USER that holds every setting of the program.
extern const char VelmarisRegistryKeyPath[];
