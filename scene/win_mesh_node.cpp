/*
 * Loads one node's texture and mesh into objects it owns and issues the device calls that draw
 * them; the Bind methods form a chain, BindTexture calling BindIndices and that BindStream, so the
 * first binds all three.
 */
#include "scene/win_mesh_node.h"

#include "ocean/scene_context.h"
#include "scene/win_mesh_loader.h"
#include "scene/win_resources.h"

MeshNode::~MeshNode() {
    if (texture) texture->Release();
    texture = nullptr;
    indexBuffer.Clear();
    vertexBuffer.Clear();
}

HRESULT MeshNode::LoadTexture(int id) { return CreateTextureFromResource(id, &texture); }

HRESULT MeshNode::LoadMesh(int id) {
    MeshBuffers mesh;
    const HRESULT hr = LoadMeshResource(id, &mesh);
    if (FAILED(hr)) return hr;
    // The buffers are replaced only after the load succeeded; an unreadable mesh still counts as
    // success and leaves empty handles, which DrawIndexed skips.
    vertexBuffer.Reset(std::move(mesh.vertexBuffer), mesh.vertexCount, mesh.stride);
    indexBuffer.Reset(std::move(mesh.indexBuffer), mesh.triangleCount);
    primitiveType = D3DPT_TRIANGLELIST;
    return S_OK;
}

void MeshNode::BindStream(bool setFormat) {
    if (!currentDevice) return;
    // False keeps the vertex shader already selected, as the mesh pass needs.
    if (setFormat) currentDevice->SetVertexShader(kMeshVertexFvf);
    currentDevice->SetStreamSource(0, vertexBuffer.buffer(), kMeshVertexStride);
}

void MeshNode::BindIndices(bool setFormat) {
    if (!currentDevice) return;
    currentDevice->SetIndices(indexBuffer.buffer(), 0);
    BindStream(setFormat);
}

void MeshNode::BindTexture(bool setFormat) {
    if (!currentDevice) return;
    currentDevice->SetTexture(0, texture);
    BindIndices(setFormat);
}

void MeshNode::DrawIndexed() {
    if (!currentDevice || !HasGeometry()) return;
    currentDevice->DrawIndexedPrimitive(primitiveType, 0, vertexBuffer.vertexCount(), 0,
                                        indexBuffer.triangleCount());
}
