// A scene node with one mesh from the program's resources and its texture, and the
// small bind and draw calls the mesh pass makes on currentDevice.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include "ocean/buffer_handles.h"
#include "scene/scene_node.h"

class MeshNode : public SceneNode {
public:
    MeshNode() = default;
    ~MeshNode();  // releases the texture, then the index and the vertex buffer

    // Loads texture resource `id` into `texture`, replacing the one held.
    HRESULT LoadTexture(int id);
    // Loads mesh resource `id` into the buffers as a triangle list, replacing them;
    // when the resource is missing or of no known kind the node keeps what it had.
    HRESULT LoadMesh(int id);

    // setFormat: also select the mesh vertex format (0x112). Then stream 0, stride 32.
    void BindStream(bool setFormat);
    // The index buffer (base vertex 0), then BindStream.
    void BindIndices(bool setFormat);
    // The texture on stage 0, then BindIndices.
    void BindTexture(bool setFormat);
    // One indexed draw of the whole mesh; nothing without buffers.
    void DrawIndexed();

    bool HasGeometry() const { return !vertexBuffer.empty() && !indexBuffer.empty(); }

    VertexBufferHandle vertexBuffer;
    D3DPRIMITIVETYPE primitiveType = D3DPT_TRIANGLESTRIP;
    IndexBufferHandle indexBuffer;
    IDirect3DTexture8* texture = nullptr;
};
