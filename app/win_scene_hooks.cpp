// The application's per-device hooks: each display unit builds, advances and draws
// the scene of its own slot.
#include "app/win_derud_screensaver.h"

#include "ocean/scene_context.h"
#include "resources/resource_ids.h"
#include "scene/scene_frame.h"
#include "scene/win_resources.h"

void CDerudScreensaver::SelectUnit(int unitIndex) {
    if (unitIndex < 0 || unitIndex >= SceneSlotCount) return;
    selectedUnit = unitIndex;
    currentDevice = unitDevice;
    CurrentScene(&scenes[unitIndex]);
}

ResultCode CDerudScreensaver::AcceptDevice(const D3DCAPS8* caps, DWORD behaviour, D3DFORMAT) {
    // The mesh shader runs in software whenever the hardware cannot run vs.1.x.
    const DWORD hardwareProcessing = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
    if ((behaviour & hardwareProcessing) && (!caps || caps->VertexShaderVersion < D3DVS_VERSION(1, 0)))
        return E_FAIL;
    return S_OK;
}

ResultCode CDerudScreensaver::AcquireVolatileResources() {
    RestoreParameters parameters;
    parameters.backBuffer = backBufferDesc;
    parameters.waterQuality = RestoreWaterQuality(runMode == Preview, settings.Number(WaterQualitySetting));
    parameters.windStrength = settings.Number(WindStrengthSetting);
    // By unit index only, so a unit keeps its half across device resets.
    parameters.side = SideForUnit(displays.unitCount, selectedUnit, reverseOrder != 0);
    scenes[selectedUnit].Restore(parameters);
    // The last unit has taken what the prefetch holds for it; other units and later
    // restores decode their own.
    if (selectedUnit == displays.unitCount - 1) DropPrefetchedData();
    soundChannel.PlayLoop(IDR_SURF_SOUND, false);
    return S_OK;
}

// The frame's three clocks. The camera moves with the frame timer's running time,
// scaled by the speed setting: pausing the timer stops it, the preview holds it at 0;
// past the first hour whole periods of the camera's path are taken off (SceneTime).
// The waves run on the sea's own millisecond clock, smoothed over many frames, so a
// stall or a change of frame rate moves them gently and the speed setting does not
// reach them; every unit's sea folds its elapsed time into one shared step. The wave
// pattern scrolls by a fixed 0.15 a frame, not a second (AdvanceScene). The loop also
// sets the host's frame time, the time since the previous frame: the host keeps it
// for its applications, and this one reads nothing of it.
ResultCode CDerudScreensaver::DrawFrame() {
    DeviceScene& scene = scenes[selectedUnit];
    const float factor = SceneTimeFactor(runMode == Preview, settings.Number(SpeedSetting));
    scene.UpdateScene(SceneTime(runningSeconds, factor));
    // A refused BeginScene skips this unit's frame entirely.
    if (!scene.BeginDraw()) return S_OK;
    scene.DrawContents();
    scene.EndDraw();
    return S_OK;
}

ResultCode CDerudScreensaver::ReleaseVolatileResources() {
    scenes[selectedUnit].Invalidate();
    return S_OK;
}
