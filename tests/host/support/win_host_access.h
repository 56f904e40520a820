// Opens the host's protected state and settings operations to the test rigs. A
// rig derives from HostAccess<its saver class> instead of the class itself, and
// its tests read and set these members directly; the program's own code reaches
// them only from the host and the application.
#pragma once

#include "host/win_screensaver.h"

template <class Saver>
class HostAccess : public Saver {
public:
    using Saver::soundChannel;
    using Saver::registryKeyPath;
    using Saver::reverseOrder;
    using Saver::displays;
    using Saver::options;
    using Saver::volume;
    using Saver::balance;
    using Saver::mute;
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
    using Saver::runningSeconds;
    using Saver::frameTime;
    using Saver::framesPerSecond;
    using Saver::deviceText;
    using Saver::frameText;

    using Saver::LoadScreenSettings;
    using Saver::StoreScreenSettings;
    using Saver::ReadSoundSettings;
    using Saver::WriteSoundSettings;
    using Saver::OpenScreenSettingsDialog;
    using Saver::RefreshScreenPage;
    using Saver::OpenSoundDialog;
};
