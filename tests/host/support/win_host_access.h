// Opens the host's protected run-time state to the test rigs. A rig derives from
// HostAccess<its saver class> instead of the class itself, and its tests read and
// set these members directly; the program's own code reaches them only from the
// host and the application.
#pragma once

#include "host/win_screensaver.h"

template <class Saver>
class HostAccess : public Saver {
public:
    using Saver::runMode;
    using Saver::commandWindow;
    using Saver::instance;
    using Saver::mainWindow;
    using Saver::title;
    using Saver::unitDevice;
    using Saver::backBufferDesc;
    using Saver::waitingForPreviewDelay;
    using Saver::mouseMoveCount;
    using Saver::password;
    using Saver::singleWindow;
    using Saver::error;
    using Saver::direct3D;
    using Saver::renderRect;
    using Saver::targetRect;
    using Saver::runningTime;
    using Saver::frameTime;
    using Saver::framesPerSecond;
    using Saver::deviceText;
    using Saver::frameText;
};
