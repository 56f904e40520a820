// Where start-up spends its time: each step, the first time it is reached in the
// process, goes out as one debug string (OutputDebugStringA)
//     "velmaris start-up: STEP at T ms"
// with T the performance counter's time since the process was created. Wine prints
// these on its debugstr channel (WINEDEBUG=warn+debugstr); bench/startup reads them.
// Later passes over the same step (a device reset rebuilds the scene) print nothing.
#pragma once

// `step` must be a string literal: it is also the key that keeps it to one print.
// Safe to call from any thread.
void MarkStartupStep(const char* step);
