// The screen settings store's writer of one monitor's mode, and the texts the display
// settings dialog shows for a monitor: which string of the string table describes its
// rendering, and which one its help button shows.
#pragma once

#include "host/win_screensaver.h"

// String 2210 (hardware), 2211 (software) or 2212 (cannot be shown); `adapter`
// may be null.
int RenderingTextId(const AdapterRecord* adapter);

// One of the strings 2200..2209 for the help button; 2206 for a monitor without a
// monitor handle or without an adapter.
int RenderingHelpTextId(const MonitorRecord& monitor, const AdapterRecord* adapter);

// Writes the adapter's saved width, height and format and its identifier into the
// "Screen %d" subkey of monitor `monitorIndex` below the settings key `keyPath`
// (both created when missing); for the mode a device had to step down to. Registry
// failures are ignored.
void StoreScreenMode(const char* keyPath, int monitorIndex, const AdapterRecord& adapter);
