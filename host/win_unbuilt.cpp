// Scaffolding while the host is being built: each operation here is removed as
// its real body lands in its own file. Nothing here may claim success.
#include "host/win_screensaver.h"

void CD3DScreensaver::ScanMonitors() {}
ResultCode CD3DScreensaver::ScanAdapters() { return E_NOTIMPL; }
bool CD3DScreensaver::PickDepthFormat(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT*) { return false; }
int CD3DScreensaver::FindPreferredAdapter() { return -1; }
ResultCode CD3DScreensaver::SetUpUnits() { return E_NOTIMPL; }
ResultCode CD3DScreensaver::SetUpFullScreenUnit(int) { return E_NOTIMPL; }
ResultCode CD3DScreensaver::SetUpWindowedUnit(int) { return E_NOTIMPL; }
ResultCode CD3DScreensaver::ConfirmWindowedFormat(UINT, D3DFORMAT, DWORD*, D3DFORMAT*) { return E_NOTIMPL; }
bool CD3DScreensaver::StepDownMode(DeviceRecord*) { return false; }
void CD3DScreensaver::MakeUnitCurrent(int) {}
void CD3DScreensaver::ReleaseUnits() {}
