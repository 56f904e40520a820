// ID3DXMesh, the X loader and the shader assembler on the real Direct3D 8.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/d3dx8.h"
#include "graphics/image.h"
#include "graphics/mesh_data.h"
#include "win_test_device.h"

namespace {

using MeshTest = D3DDeviceTest;
using ShaderTest = D3DDeviceTest;

// Copies the whole vertex buffer out, so the bytes stay usable after the unlock. GetVertexBuffer
// hands over a reference, which is why the buffer is released here while the mesh keeps its own.
std::vector<BYTE> VertexBytes(ID3DXMesh* mesh) {
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(mesh->GetVertexBuffer(&vb), S_OK);
    D3DVERTEXBUFFER_DESC desc;
    vb->GetDesc(&desc);
    BYTE* p = nullptr;
    EXPECT_TRUE(SUCCEEDED(vb->Lock(0, 0, &p, D3DLOCK_READONLY)));
    std::vector<BYTE> bytes(p, p + desc.Size);
    vb->Unlock();
    vb->Release();
    return bytes;
}

// Widens the 16-bit indices to 32 bits so that they compare directly with the index list of the
// plain mesh. It suits meshes made without D3DXMESH_32BIT; with 32-bit indices the format check
// fails and the loop would split each index in two.
std::vector<uint32_t> Indices16(ID3DXMesh* mesh) {
    IDirect3DIndexBuffer8* ib = nullptr;
    EXPECT_EQ(mesh->GetIndexBuffer(&ib), S_OK);
    D3DINDEXBUFFER_DESC desc;
    ib->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    BYTE* p = nullptr;
    EXPECT_TRUE(SUCCEEDED(ib->Lock(0, 0, &p, D3DLOCK_READONLY)));
    std::vector<uint32_t> out(desc.Size / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        WORD w;
        std::memcpy(&w, p + i * 2, 2);
        out[i] = w;
    }
    ib->Unlock();
    ib->Release();
    return out;
}

// The path the scene takes for an X resource, on the device and on plain arrays: load,
// optimise with the adjacency, convert to 0x112, recompute normals.
TEST_F(MeshTest, XResourcePathMatchesThePlainArrays) {
    // Both files go through the same checks, so they must load as the same cube: equal counts,
    // materials and attribute ranges.
    for (const char* name : {"cube.x", "cube_bin.x"}) {
        std::string bytes = ReadData(name);
        LPD3DXBUFFER adjacency = nullptr, materials = nullptr;
        DWORD materialCount = 0;
        ID3DXMesh* mesh = nullptr;
        ASSERT_EQ(D3DXLoadMeshFromXInMemory(bytes.data(), DWORD(bytes.size()), D3DXMESH_SYSTEMMEM, device_, &adjacency,
                                            &materials, &materialCount, &mesh),
                  S_OK)
            << name;
        // 24 vertices are four corners for each of six sides, not eight shared corners, and 12
        // faces are two triangles a side.
        EXPECT_EQ(mesh->GetNumVertices(), 24u);
        EXPECT_EQ(mesh->GetNumFaces(), 12u);
        EXPECT_EQ(mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
        EXPECT_EQ(mesh->GetOptions(), DWORD(D3DXMESH_SYSTEMMEM));
        // Adjacency holds one DWORD per triangle edge: 12 faces * 3 edges = 36 entries.
        ASSERT_EQ(adjacency->GetBufferSize(), 12u * 3 * sizeof(DWORD));
        ASSERT_EQ(materialCount, 2u);
        // The size is a lower bound, so the buffer may hold more than the two structs. It is an
        // ASSERT because the lines below index m[0] and m[1].
        ASSERT_EQ(materials->GetBufferSize() >= 2 * sizeof(D3DXMATERIAL), true);
        const D3DXMATERIAL* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
        ASSERT_NE(m[0].pTextureFilename, nullptr);
        EXPECT_STREQ(m[0].pTextureFilename, "red.jpg");
        EXPECT_EQ(m[1].pTextureFilename, nullptr);
        EXPECT_FLOAT_EQ(m[0].MatD3D.Diffuse.r, 1.0f);
        EXPECT_FLOAT_EQ(m[1].MatD3D.Diffuse.b, 1.0f);

        IDirect3DVertexBuffer8* vb = nullptr;
        mesh->GetVertexBuffer(&vb);
        D3DVERTEXBUFFER_DESC vdesc;
        vb->GetDesc(&vdesc);
        // The pool has to follow the D3DXMESH_SYSTEMMEM option given to the loader.
        EXPECT_EQ(vdesc.Pool, D3DPOOL_SYSTEMMEM);
        vb->Release();

        // The adjacency from the loader describes the faces in their loaded order, so it fits this
        // call but not the mesh afterwards, once sorting by attribute may have moved faces. The
        // normals below are therefore computed with no adjacency.
        ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                                        static_cast<const DWORD*>(adjacency->GetBufferPointer()), nullptr, nullptr,
                                        nullptr),
                  S_OK);
        DWORD tableSize = 0;
        // A null table asks for the entry count alone. After the attribute sort there is one range
        // for each of the two materials.
        mesh->GetAttributeTable(nullptr, &tableSize);
        EXPECT_EQ(tableSize, 2u);
        ID3DXMesh* clone = nullptr;
        // 0x112 is position, normal and one texture coordinate pair, 12 + 12 + 8 = 32 bytes. The
        // loaded mesh already has this format, so the clone keeps the layout.
        ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, 0x112, device_, &clone), S_OK);
        EXPECT_EQ(clone->GetNumBytesPerVertex(), 32u);
        ASSERT_EQ(D3DXComputeNormals(clone, nullptr), S_OK);

        gfx::MeshData plain;
        std::vector<uint32_t> plainAdjacency;
        ASSERT_EQ(gfx::LoadXMesh(bytes.data(), bytes.size(), D3DXMESH_SYSTEMMEM, &plain, &plainAdjacency, nullptr,
                                 nullptr),
                  S_OK);
        // This must ask for the same optimisations as the OptimizeInplace call above, here as a
        // single number. If one side changes alone, vertex and face order can differ and the byte
        // comparison below fails.
        ASSERT_EQ(gfx::OptimizeMesh(&plain, 0x07000000, plainAdjacency.data(), nullptr, nullptr, nullptr), S_OK);
        gfx::MeshData plainClone;
        ASSERT_EQ(gfx::CloneMeshFvf(plain, 0x112, false, &plainClone), S_OK);
        ASSERT_EQ(gfx::ComputeNormals(&plainClone, nullptr), S_OK);

        EXPECT_EQ(clone->GetNumVertices(), plainClone.VertexCount());
        EXPECT_EQ(clone->GetNumFaces(), plainClone.FaceCount());
        // The comparison is exact, with no tolerance for the recomputed normals, so both paths
        // must do the same float arithmetic in the same order.
        EXPECT_EQ(VertexBytes(clone), plainClone.vertices) << name;
        EXPECT_EQ(Indices16(clone), plainClone.indices) << name;

        clone->Release();
        mesh->Release();
        adjacency->Release();
        materials->Release();
    }
}

TEST_F(MeshTest, MalformedXDataReturnsNothing) {
    std::string bytes = ReadData("cube_bin.x");
    bytes.resize(bytes.size() / 2);
    // A made-up non-null address that is never dereferenced. If the failed load wrote anything to
    // the output, even null, the comparison below would show it; the count of 77 does the same job
    // for the materials.
    ID3DXMesh* const sentinel = reinterpret_cast<ID3DXMesh*>(0x4321);
    ID3DXMesh* mesh = sentinel;
    LPD3DXBUFFER adjacency = nullptr, materials = nullptr;
    DWORD count = 77;
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(bytes.data(), DWORD(bytes.size()), D3DXMESH_SYSTEMMEM, device_, &adjacency,
                                        &materials, &count, &mesh),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(mesh, sentinel);
    EXPECT_EQ(adjacency, nullptr);
    EXPECT_EQ(materials, nullptr);
    EXPECT_EQ(count, 77u);
    // These 16 characters are a complete X header with nothing after it, which must be told apart
    // from damaged data. A length of zero is a third case and counts as a bad call.
    EXPECT_EQ(D3DXLoadMeshFromXInMemory("xof 0303txt 0032", 16, 0, device_, nullptr, nullptr, nullptr, &mesh),
              D3DXERR_LOADEDMESHASNODATA);
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(bytes.data(), 0, 0, device_, nullptr, nullptr, nullptr, &mesh),
              D3DERR_INVALIDCALL);
}

TEST_F(MeshTest, ManagedThirtyTwoBitCloneAndAttributeBuffer) {
    std::string bytes = ReadData("cube.x");
    ID3DXMesh* mesh = nullptr;
    // The adjacency, material and count outputs are optional, so null is passed for them here.
    ASSERT_EQ(D3DXLoadMeshFromXInMemory(bytes.data(), DWORD(bytes.size()), D3DXMESH_SYSTEMMEM, device_, nullptr,
                                        nullptr, nullptr, &mesh),
              S_OK);
    DWORD* attributes = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), S_OK);
    // The attribute buffer has one entry per face, so 0 and 11 are the first and last of the 12
    // faces, and they belong to different materials.
    EXPECT_EQ(attributes[0], 0u);
    EXPECT_EQ(attributes[11], 1u);
    mesh->UnlockAttributeBuffer();
    ID3DXMesh* clone = nullptr;
    // 0x52 is position, normal and diffuse colour, 12 + 12 + 4 = 28 bytes. The clone's options
    // decide its pool and index width, whatever the source mesh used: 36 indices at 4 bytes make
    // 144 bytes.
    ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_MANAGED | D3DXMESH_32BIT, 0x52, device_, &clone), S_OK);
    IDirect3DIndexBuffer8* ib = nullptr;
    clone->GetIndexBuffer(&ib);
    D3DINDEXBUFFER_DESC desc;
    ib->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX32);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Size, 12u * 3 * 4);
    ib->Release();
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 28u);
    EXPECT_EQ(D3DXComputeNormals(clone, nullptr), S_OK);
    ID3DXMesh* noNormals = nullptr;
    // 0x102 has a position and a texture coordinate but no normal, so there is nowhere to store
    // the result and ComputeNormals must refuse.
    ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, 0x102, device_, &noNormals), S_OK);
    EXPECT_EQ(D3DXComputeNormals(noNormals, nullptr), D3DERR_INVALIDCALL);
    noNormals->Release();
    clone->Release();
    mesh->Release();
}

// The lighting is max(dot(normal, -c20), c22.w) * c22.x + c22.y. c0 onward transforms the normal
// and c4 onward the position.
const char kMeshShader[] =
    "vs.1.1\nm4x4 oPos, v0, c4\nm3x3 r1, v3, c0\ndp3 r2.x, r1, -c20\nmax r2.x, r2.x, c22.w\n"
    "mad oD0, r2.x, c22.x, c22.y\nmov oT0.xy, v7\n";
// Stream 0 feeds three floats to v0, three to v3 and two to v7, the inputs the shader reads. The
// order and the total of 32 bytes must match the Vertex struct used for drawing.
const DWORD kMeshDeclaration[] = {0x20000000, 0x40020000, 0x40020003, 0x40010007, 0xFFFFFFFF};

TEST_F(ShaderTest, MeshShaderIsAcceptedAndLightsAsWorkedOut) {
    LPD3DXBUFFER code = nullptr, constants = nullptr, errors = nullptr;
    ASSERT_EQ(D3DXAssembleShader(kMeshShader, UINT(std::strlen(kMeshShader)), 0, &constants, &code, &errors), S_OK);
    EXPECT_EQ(constants, nullptr);
    EXPECT_EQ(errors, nullptr);
    // 26 tokens of 4 bytes make 104. Token 12 is the -c20 operand and token 25 the end token.
    ASSERT_EQ(code->GetBufferSize(), 104u);
    const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
    EXPECT_EQ(tokens[0], 0xFFFE0101u);
    EXPECT_EQ(tokens[12], 0xA1E40014u);
    EXPECT_EQ(tokens[25], 0x0000FFFFu);
    DWORD handle = 0;
    ASSERT_EQ(device_->CreateVertexShader(kMeshDeclaration, tokens, &handle, 0), S_OK);
    code->Release();

    // Identity world and world-view-projection: the quad's coordinates are clip space.
    // Left half: normal = -c20 (lit fully, 0.4 + 0.6 = 1.0); right half: normal = +c20
    // (clamped to the base level 0.6).
    const float len = std::sqrt(0.2f * 0.2f + 1.0f + 1.0f);
    // The direction is scaled to length 1 so that a normal equal or opposite to it gives a dot
    // product of exactly 1 or -1, up to rounding.
    const float light[4] = {0.2f / len, -1.0f / len, -1.0f / len, 0.0f};
    // x scales the diffuse part, y is the base level and w is the floor of zero that cuts off
    // negative dot products.
    const float weights[4] = {0.4f, 0.6f, 0.0f, 0.0f};
    // An identity matrix equals its transpose, so the row or column order of the constants does
    // not affect this test.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device_->SetVertexShaderConstant(0, identity, 4);
    device_->SetVertexShaderConstant(4, identity, 4);
    device_->SetVertexShaderConstant(20, light, 1);
    device_->SetVertexShaderConstant(22, weights, 1);
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    std::vector<Vertex> quad;
    // Side 0 covers x from -1 to 0 and side 1 from 0 to 1, with normals pointing against and along
    // the light vector.
    for (int side = 0; side < 2; ++side) {
        float x0 = side == 0 ? -1.0f : 0.0f, x1 = x0 + 1.0f;
        float s = side == 0 ? -1.0f : 1.0f;
        Vertex corners[4] = {{x0, -1, 0.5f, 0, 0, 0, 0, 0}, {x0, 1, 0.5f, 0, 0, 0, 0, 0},
                             {x1, 1, 0.5f, 0, 0, 0, 0, 0},  {x1, -1, 0.5f, 0, 0, 0, 0, 0}};
        for (Vertex& c : corners) {
            c.nx = s * light[0];
            c.ny = s * light[1];
            c.nz = s * light[2];
        }
        // Two triangles share the diagonal from corner 0 to corner 2. That makes six vertices a
        // side, 12 in total, for the four triangles drawn below.
        for (int i : {0, 1, 2, 0, 2, 3}) quad.push_back(corners[i]);
    }
    // With culling off the winding of the corners does not matter, and with depth testing off it
    // is enough to clear the colour target.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetTexture(0, nullptr);
    // The pixel colour is taken straight from the interpolated oD0, so the back buffer shows the
    // shader's lighting result and no texture.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetVertexShader(handle);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(SUCCEEDED(device_->BeginScene()));
    EXPECT_TRUE(SUCCEEDED(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, quad.data(), sizeof(Vertex))));
    device_->EndScene();

    IDirect3DSurface8* back = nullptr;
    ASSERT_TRUE(SUCCEEDED(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)));
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    ASSERT_TRUE(SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
    gfx::Image frame;
    // The pitch is passed separately because rows in a locked surface can be padded beyond the
    // width of their pixels.
    ASSERT_TRUE(gfx::ReadPixels(locked.pBits, size_t(locked.Pitch), desc.Width, desc.Height, desc.Format, &frame));
    back->UnlockRect();
    back->Release();
    // Row 32 is sampled at columns 16 and 48, which must fall in the left and right halves of the
    // target. A change to the test device's width could put both samples on one side.
    const uint32_t lit = frame.pixels[32 * kWidth + 16], unlit = frame.pixels[32 * kWidth + 48];
    // The three colour channels must agree, because the shader uses replicated components
    // throughout the mad. The top byte is left out, and the tolerance of 2 absorbs rounding.
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(int((lit >> shift) & 0xFF), 255, 2);
        EXPECT_NEAR(int((unlit >> shift) & 0xFF), 153, 2);  // 0.6 * 255
    }
    // Selecting a fixed-function format first means the shader is no longer the current one when
    // it is deleted.
    device_->SetVertexShader(D3DFVF_XYZ);
    EXPECT_EQ(device_->DeleteVertexShader(handle), S_OK);
}

TEST_F(ShaderTest, SyntaxErrorNamesTheLineAndDefGoesToTheDeclaration) {
    const char bad[] = "vs.1.1\nmov r0, v0\nmad r1, r0\n";
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    EXPECT_EQ(D3DXAssembleShader(bad, UINT(sizeof bad - 1), 0, nullptr, &code, &errors), D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    // The message is read as a C string, so the error buffer has to end with a zero byte.
    std::string message(static_cast<const char*>(errors->GetBufferPointer()));
    EXPECT_NE(message.find("line 3"), std::string::npos) << message;
    errors->Release();

    // Constants from def ride in the declaration, before its end token.
    const char withDef[] = "vs.1.1\ndef c10, 0.25, 0.5, 0.75, 1.0\nmov oPos, v0\nmov oD0, c10\n";
    LPD3DXBUFFER constants = nullptr;
    ASSERT_EQ(D3DXAssembleShader(withDef, UINT(sizeof withDef - 1), 0, &constants, &code, nullptr), S_OK);
    ASSERT_NE(constants, nullptr);
    // One def gives a header and four floats, five DWORDs.
    ASSERT_EQ(constants->GetBufferSize(), 5u * sizeof(DWORD));
    // Stream 0 with three floats for v0. The constant tokens go after these and before the end
    // token, since anything behind the end token would not be read.
    std::vector<DWORD> declaration = {0x20000000, 0x40020000};
    const DWORD* c = static_cast<const DWORD*>(constants->GetBufferPointer());
    declaration.insert(declaration.end(), c, c + 5);
    declaration.push_back(0xFFFFFFFF);
    DWORD handle = 0;
    EXPECT_EQ(device_->CreateVertexShader(declaration.data(), static_cast<const DWORD*>(code->GetBufferPointer()),
                                          &handle, 0),
              S_OK);
    // The EXPECT above does not stop the test, so the handle may still be zero here.
    if (handle != 0) device_->DeleteVertexShader(handle);
    constants->Release();
    code->Release();
}

}  // namespace
