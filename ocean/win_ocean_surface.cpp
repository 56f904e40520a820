// The sea's Direct3D side: drawing and the material.
#include <windows.h>
#include <d3d8.h>

#include "ocean/ocean_surface.h"
#include "ocean/scene_context.h"
#include "ocean/win_direct3d_buffers.h"

bool OceanSurface::DrawSurface() {
    IDirect3DVertexBuffer8* vb = vertexBuffer.buffer();
    IDirect3DIndexBuffer8* ib = indexBuffer.buffer();
    // A surface whose buffers could not be made (or were released) draws nothing.
    if (!currentDevice || !vb || !ib) return true;
    currentDevice->SetStreamSource(0, vb, sizeof(OceanVertex));
    currentDevice->SetIndices(ib, 0);
    currentDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount(), 0, triangleCount());
    return true;
}

void OceanSurface::ApplyWaterMaterial() {
    if (!currentDevice) return;
    // Diffuse comes from the vertex colour; the material adds only the highlights.
    D3DMATERIAL8 material = {};
    material.Specular.r = 0.5f;
    material.Specular.g = 0.5f;
    material.Specular.b = 0.5f;
    material.Specular.a = 1.0f;
    material.Power = 100.0f;
    currentDevice->SetMaterial(&material);
}
