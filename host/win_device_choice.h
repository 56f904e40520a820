// Shared by the enumeration and the windowed set-up: which vertex-processing
// behaviour the application accepts for a device and back-buffer format.
#pragma once

#include "host/win_screensaver.h"

// Offers the application the behaviours in order (pure hardware, hardware, mixed,
// software, as far as `caps` allow) and takes the first it accepts, with
// D3DCREATE_MULTITHREADED added when that option is on. False when it accepts none.
bool ChooseBehaviour(CD3DScreensaver& saver, const D3DCAPS8& caps, D3DFORMAT format, DWORD* behaviour);
