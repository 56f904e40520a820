/*
 * Draws a frame's three layers on currentDevice, sky, meshes and water, and owns the mesh vertex
 * shader and the sky box they use. DrawSky clears the depth buffer and paints the box without
 * depth, DrawMeshes runs the nodes through the shader, and DrawWater reflects the sky box's cube
 * texture. The passes share the device's states, so each sets the colour operation it needs, and
 * DrawWater puts the texture coordinate states back for the next frame's sky.
 */
#include "scene/win_scene_renderer.h"

#include <cstring>

#include "graphics/d3dx8.h"
#include "ocean/ocean_surface.h"
#include "ocean/scene_context.h"
#include "scene/win_mesh_node.h"

// c4 to c7 hold the world-view-projection matrix and c0 to c2 the rotation part of the world
// matrix. The normal's dot product with the reversed light direction (c20) is held at c22.w or
// above, multiplied by c22.x and raised by c22.y to give the diffuse colour.
const char kMeshShaderText[] =
    "vs.1.1\n"
    "m4x4 oPos, v0, c4\n"
    "m3x3 r1, v3, c0\n"
    "dp3 r2.x, r1, -c20\n"
    "max r2.x, r2.x, c22.w\n"
    "mad oD0, r2.x, c22.x, c22.y\n"
    "mov oT0.xy, v7\n";

// Stream 0: position into v0, normal into v3, texture coordinates into v7.
const DWORD kMeshShaderDeclaration[5] = {
    D3DVSD_STREAM(0),
    D3DVSD_REG(0, D3DVSDT_FLOAT3),
    D3DVSD_REG(3, D3DVSDT_FLOAT3),
    D3DVSD_REG(7, D3DVSDT_FLOAT2),
    D3DVSD_END(),
};
static_assert(D3DVSD_STREAM(0) == 0x20000000 && D3DVSD_REG(3, D3DVSDT_FLOAT3) == 0x40020003 &&
                  D3DVSD_REG(7, D3DVSDT_FLOAT2) == 0x40010007 && D3DVSD_END() == 0xFFFFFFFF,
              "mesh shader declaration tokens");

namespace {

const SceneCamera* Camera() { return CurrentCamera(); }

void SetTransposed(DWORD firstRegister, const D3DXMATRIX& m) {
    // D3DX matrices multiply row vectors, while m4x4 takes dot products with whole registers, so
    // each register must hold a column. Four registers are written: 0 fills c0 to c3, 4 fills c4
    // to c7.
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    currentDevice->SetVertexShaderConstant(firstRegister, &t, 4);
}

}  // namespace

SceneRenderer::SceneRenderer(int firstSkyFaceId) {
    // Holding a reference lets the destructor delete the shader on the device that made it, even
    // if currentDevice has changed by then.
    shaderDevice = currentDevice;
    if (shaderDevice) shaderDevice->AddRef();
    ID3DXBuffer* tokens = nullptr;
    if (currentDevice &&
        SUCCEEDED(D3DXAssembleShader(kMeshShaderText, sizeof(kMeshShaderText) - 1, 0, nullptr, &tokens,
                                     nullptr)) &&
        tokens) {
        DWORD handle = 0;
        if (SUCCEEDED(currentDevice->CreateVertexShader(
                kMeshShaderDeclaration, static_cast<const DWORD*>(tokens->GetBufferPointer()), &handle, 0)))
            meshShader = handle;
    }
    if (tokens) tokens->Release();
    skyBox = std::make_unique<SkyBox>(firstSkyFaceId, 2000.0f);
    D3DXMatrixIdentity(&skyWorld);
}

SceneRenderer::~SceneRenderer() {
    skyBox.reset();
    if (shaderDevice) {
        if (meshShader) shaderDevice->DeleteVertexShader(meshShader);
        shaderDevice->Release();
    }
    meshShader = 0;
    shaderDevice = nullptr;
}

void SceneRenderer::DrawSky() {
    const SceneCamera* camera = Camera();
    if (!currentDevice || !camera) return;
    IDirect3DDevice8* device = currentDevice;
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetTransform(D3DTS_WORLD, &skyWorld);
    D3DXMATRIX view = camera->viewMatrix;
    view._41 = view._42 = view._43 = 0.0f;  // the box stays centred on the eye
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // With depth off the sky neither tests nor writes depth, so what is drawn later covers it
    // however near the box's sides are.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetVertexShader(kSkyVertexFvf);
    for (int side = 0; side < kSkyFaceCount; ++side) {
        SkyVertex vertices[4];
        SkySideVertices(side, skyBox ? skyBox->boxSize : 2000.0f, vertices);
        device->SetTexture(0, skyBox ? skyBox->faceTextures[side] : nullptr);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(SkyVertex));
    }
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetTransform(D3DTS_VIEW, &camera->viewMatrix);
}

void SceneRenderer::DrawMeshes(const std::vector<MeshNode*>& drawList) {
    if (!currentDevice) return;
    currentDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Without its shader a node would be drawn with whatever format was set last.
    if (!meshShader) return;
    currentDevice->SetVertexShader(meshShader);
    for (MeshNode* node : drawList) {
        SetTransposed(4, node->worldViewProjection);
        SetTransposed(0, node->world);
        node->BindTexture(false);
        node->DrawIndexed();
    }
}

void SceneRenderer::DrawWater(OceanSurface* ocean) {
    const SceneCamera* camera = Camera();
    if (!currentDevice || !camera || !ocean) return;
    IDirect3DDevice8* device = currentDevice;

    D3DXMATRIX reflection;
    // The device supplies the reflection vector in camera space; the inverse view without its
    // translation turns it to world space, and the mirror then flips z, so a world vector (0, 0,
    // 1) looks up the cube at (0, 0, -1).
    if (!D3DXMatrixInverse(&reflection, nullptr, &camera->viewMatrix)) D3DXMatrixIdentity(&reflection);
    reflection._41 = reflection._42 = reflection._43 = 0.0f;
    D3DXMATRIX mirror;
    D3DXMatrixScaling(&mirror, 1.0f, 1.0f, -1.0f);
    D3DXMatrixMultiply(&reflection, &reflection, &mirror);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &camera->viewMatrix);
    device->SetVertexShader(kOceanVertexFvf);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    // Texture times alpha plus diffuse times (1 - alpha): a diffuse alpha of 0.25 gives a quarter
    // reflected sky and three quarters water colour.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTexture(0, skyBox ? skyBox->cubeTexture : nullptr);
    device->SetTransform(D3DTS_TEXTURE0, &reflection);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    ocean->DrawSurface();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Left on, the reflection settings would replace the sky's own texture coordinates in the next
    // frame.
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
}
