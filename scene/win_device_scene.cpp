/*
 * Builds, draws and lets go of what one display unit shows. Restore makes renderer, sea and yacht
 * on currentDevice and finishes with the device states; BeginDraw and EndDraw then bracket
 * DrawContents. Invalidate empties the draw list and drops the sea's vertex buffer, so meshes are
 * drawn again only after another Restore.
 */
#include "scene/win_device_scene.h"

#include <exception>

#include "ocean/win_direct3d_buffers.h"
#include "platform/win_startup_steps.h"
#include "platform/win_system_library.h"
#include "scene/sea_and_yacht.h"

DeviceScene::DeviceScene() : waveClock([] { return SystemMilliseconds(); }) { ResetCamera(camera); }

DeviceScene::~DeviceScene() {
    // The members release their device objects as they go; no scene code may read this
    // scene afterwards.
    drawList.clear();
    // Another unit's scene may be the current one; it must stay current when this one goes.
    if (CurrentScene() == this) ClearCurrentScene();
}

void DeviceScene::Restore(const RestoreParameters& parameters) {
    // Resetting first releases the old sky and shader before the new ones are made; assignment
    // alone would hold both sets for a while.
    renderer.reset();
    renderer = std::make_unique<SceneRenderer>(IDR_SKY_POSITIVE_X);
    MarkStartupStep("sky and shader built");

    // The old animation samples the old sea: replace both together.
    hullNode.SetAnimation(nullptr, 0.0f);
    ocean.reset();
    try {
        Direct3DBufferFactory buffers(currentDevice);
        ocean = LaunchSea(hullNode, parameters.waterQuality, parameters.windStrength, buffers, waveClock);
    } catch (const std::exception&) {
        // The hull's animation was cleared above and LaunchSea leaves the yacht alone on this
        // failure, so no node points at a missing sea.
        ocean.reset();  // no memory for the grid: the picture goes without water
    }
    if (ocean) ocean->ApplyWaterMaterial();
    MarkStartupStep("sea built");

    hullNode.LoadTexture(IDR_YACHT_TEXTURE);
    hullNode.LoadMesh(IDR_HULL_MESH);
    sailNode.LoadTexture(IDR_YACHT_TEXTURE);
    sailNode.LoadMesh(IDR_SAIL_MESH);
    MarkStartupStep("yacht loaded");

    drawList.clear();
    drawList.push_back(&hullNode);
    drawList.push_back(&sailNode);

    // The nodes survive a restore, so linking again would add the same children twice.
    if (!linked) {
        hullNode.AddChild(&sailNode);
        rootNode.AddChild(&hullNode);
        linked = true;
    }
    ApplyDeviceStates(parameters.backBuffer, parameters.side);
}

void DeviceScene::UpdateScene(float t) { AdvanceScene(camera, ocean.get(), rootNode, t, cameraPhases); }

// EndDraw belongs only after a true result, since Direct3D pairs EndScene with a successful
// BeginScene.
bool DeviceScene::BeginDraw() {
    if (!currentDevice || FAILED(currentDevice->BeginScene())) return false;
    if (renderer) renderer->DrawSky();
    return true;
}

void DeviceScene::DrawContents() {
    if (!renderer) return;
    renderer->DrawMeshes(drawList);
    renderer->DrawWater(ocean.get());
}

void DeviceScene::EndDraw() {
    if (currentDevice) currentDevice->EndScene();
}

void DeviceScene::Invalidate() {
    drawList.clear();
    if (ocean) ocean->ReleaseVertexBuffer();
}

// The camera is set up even when there is no device; only the device states are skipped then.
void DeviceScene::ApplyDeviceStates(const D3DSURFACE_DESC& backBuffer, ProjectionSide side) {
    ResetCamera(camera);
    SetProjection(camera, backBuffer.Width, backBuffer.Height, side);
    IDirect3DDevice8* device = currentDevice;
    if (!device) return;

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_PROJECTION, &camera.projectionMatrix);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    // Stage 0 passes the texture colour through unchanged, and the disabled stage 1 ends the
    // cascade there.
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    }

    const D3DXVECTOR4 lightDirection = MeshLightDirection();
    const D3DXVECTOR4 lightWeights = MeshLightWeights();
    // The mesh shader reads its light from c20 and c22, not from the fixed-function light set
    // below.
    device->SetVertexShaderConstant(20, &lightDirection, 1);
    device->SetVertexShaderConstant(22, &lightWeights, 1);

    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    light.Direction = {1.0f, -1.0f, 0.0f};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // The colour is ARGB: no red, and 0x3F (63 of 255, about a quarter) of green and blue.
    device->SetRenderState(D3DRS_AMBIENT, 0xFF003F3F);
}
