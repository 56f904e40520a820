// Draws one unit's frame in three passes inside the scene bracket: the sky box
// around the eye, the yacht's mesh nodes through the lighting vertex shader, and the
// sea blended with the reflection of the sky's cube map.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <memory>
#include <vector>

#include "graphics/d3dx_math.h"
#include "scene/win_sky_box.h"

class MeshNode;
class OceanSurface;

// The mesh shader: transform by world x view x projection (c4-c7), turn the normal by
// the world (c0-c2), light as max(0, N . -c20) * c22.x + c22.y into all of oD0, pass
// the texture coordinates.
extern const char kMeshShaderText[];
extern const DWORD kMeshShaderDeclaration[5];

class SceneRenderer {
public:
    // Assembles and creates the mesh shader (handle 0 when either step fails) and
    // builds the sky box of edge 2000 from firstSkyFaceId on currentDevice.
    explicit SceneRenderer(int firstSkyFaceId);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    ~SceneRenderer();  // deletes the shader and the sky box, lets go of the device

    // Depth-only clear, then the six sides of the sky box centred on the eye.
    void DrawSky();
    // Every node of `drawList` in order through the mesh shader.
    void DrawMeshes(const std::vector<MeshNode*>& drawList);
    // The sea, lit, with the sky's reflection looked up by camera-space reflection
    // vectors turned back into world orientation with z mirrored.
    void DrawWater(OceanSurface* ocean);

    // The device the shader was made on, held so the shader is deleted there even
    // when the scene outlives the host's own reference or another unit is current.
    // The passes draw on currentDevice.
    IDirect3DDevice8* shaderDevice = nullptr;
    DWORD meshShader = 0;
    D3DXMATRIX skyWorld;
    std::unique_ptr<SkyBox> skyBox;
};
