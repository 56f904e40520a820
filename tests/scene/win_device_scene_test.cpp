// The scene against a recording device: the states and draws of restore and of each
// pass, in order, the shader constants per node, and the scene's bookkeeping.
#include "scene/win_device_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <mmsystem.h>

#include "scene/camera_path.h"
#include "scene/win_mesh_loader.h"
#include "scene/win_resources.h"
#include "tests/doubles/recording_device_scene.h"

namespace {

using fakes::ConstantCall;
using fakes::RenderStateCall;
using fakes::SceneRecordingDevice;
using fakes::ShaderCall;
using fakes::StageStateCall;
using fakes::TextureCall;
using fakes::TransformCall;

// The recording device is created at this size and BackBuffer() reports the same, so the
// projection's aspect ratio matches the target it is drawn to.
constexpr UINT kWidth = 320;
constexpr UINT kHeight = 240;

D3DSURFACE_DESC BackBuffer() {
    D3DSURFACE_DESC desc = {};
    desc.Width = kWidth;
    desc.Height = kHeight;
    desc.Format = D3DFMT_X8R8G8B8;
    return desc;
}

// The matrices are stored row by row for row vectors, while the mesh shader's constants take one
// column per register. Of a translation matrix, the offsets at elements 12, 13 and 14 therefore
// end up at 3, 7 and 11 of the returned list.
std::vector<float> Transposed(const D3DXMATRIX& m) {
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    const float* f = t;
    return std::vector<float>(f, f + 16);
}

// Gives a test a fresh recording device and an unrestored scene, and publishes both through the
// globals that the scene code reads. A test calls Restore() itself, so it can choose the side and
// the quality.
class DeviceSceneTest : public testing::Test {
protected:
    // The device is made current before the scene exists, so nothing the scene does can find an
    // empty device pointer. The scene must be the current one before Restore or UpdateScene,
    // because scene code finds its camera through that global.
    void SetUp() override {
        device = SceneRecordingDevice::Create(kWidth, kHeight);
        currentDevice = device;
        scene = std::make_unique<DeviceScene>();
        CurrentScene(scene.get());
    }
    // The scene goes first, while the device its objects belong to still exists. The count is
    // taken after the device's own reference is dropped, so any object left over makes it non-zero
    // and fails the test that leaked it.
    void TearDown() override {
        scene.reset();
        currentDevice = nullptr;
        ClearCurrentScene();
        device->Release();
        EXPECT_EQ(fakes::LiveObjectCount(), 0) << "the scene left device objects alive";
    }
    // Quality 1 is the default because the tests below rely on its sea size: 32 columns and 2048
    // vertices.
    void Restore(ProjectionSide side = WholeImage, int quality = 1) {
        RestoreParameters parameters = {BackBuffer(), quality, 50, side};
        scene->Restore(parameters);
    }

    SceneRecordingDevice* device = nullptr;
    std::unique_ptr<DeviceScene> scene;
};

// The ten states of a texture stage, as restore sets them.
void AppendStageStates(std::vector<std::string>& out, DWORD stage, DWORD colourOp) {
    // The log is compared as a sequence, so this order is part of the expectation. Just the stage
    // number and the colour operation vary between the two uses; the other nine states are the
    // same for both stages.
    out.push_back(StageStateCall(stage, D3DTSS_COLOROP, colourOp));
    out.push_back(StageStateCall(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE));
    out.push_back(StageStateCall(stage, D3DTSS_COLORARG2, D3DTA_CURRENT));
    out.push_back(StageStateCall(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE));
    out.push_back(StageStateCall(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE));
    out.push_back(StageStateCall(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT));
    out.push_back(StageStateCall(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR));
    out.push_back(StageStateCall(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR));
    out.push_back(StageStateCall(stage, D3DTSS_MIPFILTER, D3DTEXF_POINT));
    out.push_back(StageStateCall(stage, D3DTSS_TEXCOORDINDEX, 0));
}

// Restore runs first so that the camera has its projection, then the states are applied a second
// time on their own.
TEST_F(DeviceSceneTest, DeviceStatesInTheirOrder) {
    Restore();
    // These three marks separate what Restore has already recorded from what the call under test
    // adds. The offsets used below count from them.
    const size_t from = device->calls.size();
    const size_t transformsFrom = device->transformWrites.size();
    const size_t constantsFrom = device->constantWrites.size();
    scene->ApplyDeviceStates(BackBuffer(), WholeImage);

    std::vector<std::string> expected = {TransformCall(D3DTS_WORLD), TransformCall(D3DTS_PROJECTION),
                                         RenderStateCall(D3DRS_CULLMODE, D3DCULL_NONE)};
    // Stage 0 passes the texture colour through unchanged, and the disabled stage 1 ends the
    // blending there, so its other states have no visible effect.
    AppendStageStates(expected, 0, D3DTOP_SELECTARG1);
    AppendStageStates(expected, 1, D3DTOP_DISABLE);
    expected.insert(expected.end(), {ConstantCall(20, 1), ConstantCall(22, 1), "LIGHT 0", "LIGHTON 0 1",
                                     RenderStateCall(D3DRS_LIGHTING, TRUE),
                                     RenderStateCall(D3DRS_AMBIENT, 0xFF003F3F)});
    // Comparing the whole tail of the log also catches an extra or repeated call, not just a
    // missing one.
    EXPECT_EQ(device->CallsFrom(from), expected);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The assertion guards the two reads below: the first new write is the world matrix and the
    // second the projection, as in the call list above.
    ASSERT_EQ(device->transformWrites.size(), transformsFrom + 2);
    EXPECT_EQ(D3DXMATRIX(device->transformWrites[transformsFrom].second), identity);
    EXPECT_EQ(D3DXMATRIX(device->transformWrites[transformsFrom + 1].second), scene->camera.projectionMatrix);

    ASSERT_EQ(device->constantWrites.size(), constantsFrom + 2);
    const D3DXVECTOR4 c20 = MeshLightDirection(), c22 = MeshLightWeights();
    EXPECT_EQ(device->constantWrites[constantsFrom].values, std::vector<float>({c20.x, c20.y, c20.z, c20.w}));
    EXPECT_EQ(device->constantWrites[constantsFrom + 1].values, std::vector<float>({c22.x, c22.y, c22.z, c22.w}));

    // The call log shows merely that a light was set, so its fields are checked here. The
    // direction is given as (1, -1, 0), not normalised, and the range stays 0, which a directional
    // light does not use.
    const D3DLIGHT8& light = device->lastLight;
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Specular.g, 1.0f);
    EXPECT_EQ(light.Ambient.b, 0.0f);
    EXPECT_EQ(light.Direction.x, 1.0f);
    EXPECT_EQ(light.Direction.y, -1.0f);
    EXPECT_EQ(light.Direction.z, 0.0f);
    EXPECT_EQ(light.Range, 0.0f);

    EXPECT_EQ(scene->camera.lookTarget, D3DXVECTOR3(0, 20, 0));
    EXPECT_FALSE(scene->camera.wanderingLookAt);  // the whole image looks at the orbit centre
}

// The order of creation is read from the log of the whole restore, starting at call 0.
TEST_F(DeviceSceneTest, RestoreBuildsTheShaderTheSeaAndTheMaterialFirst) {
    Restore();
    ASSERT_TRUE(scene->renderer);
    const DWORD shader = scene->renderer->meshShader;
    ASSERT_NE(shader, 0u);
    const std::vector<DWORD> declaration(kMeshShaderDeclaration, kMeshShaderDeclaration + 5);
    // The declaration is checked twice: here against the program's constant, and below against
    // literal values, so that a change to the constant itself is noticed too.
    EXPECT_EQ(device->vertexShaderDeclarations[shader], declaration);
    EXPECT_EQ(device->vertexShaderDeclarations[shader],
              std::vector<DWORD>({0x20000000, 0x40020000, 0x40020003, 0x40010007, 0xFFFFFFFF}));
    EXPECT_EQ(device->vertexShaderFunctions[shader].front(), 0xFFFE0101u);  // vs.1.1

    // The water material comes with the sea, before anything of the yacht.
    const std::vector<std::string> calls = device->CallsFrom(0);
    const auto material = std::find(calls.begin(), calls.end(), "MATERIAL");
    ASSERT_NE(material, calls.end());
    // If no shader had been created, the search would give the end of the list, which is not
    // before the material, so this fails for a missing call as well as for a late one.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "CREATEVS"), material);
    EXPECT_EQ(device->material.Specular.r, 0.5f);
    EXPECT_EQ(device->material.Power, 100.0f);
    EXPECT_EQ(device->material.Diffuse.r, 0.0f);
    ASSERT_TRUE(scene->ocean);
    // Quality 1 gives a sea 32 columns wide, the grid whose 2048 vertices are drawn in the pass
    // test below.
    EXPECT_EQ(scene->ocean->columns, 32);
}

// Draws a single frame and compares its complete call list: clear, sky, yacht, water, then the
// states that are put back.
TEST_F(DeviceSceneTest, EachPassSetsItsStatesInOrder) {
    Restore();
    // The node matrices and the sea's vertices are worked out here, so the update has to come
    // before drawing. The marks are set after it to keep its calls out of the comparison.
    scene->UpdateScene(2.0f);
    const size_t from = device->calls.size();
    const size_t constantsFrom = device->constantWrites.size();
    ASSERT_TRUE(scene->BeginDraw());
    scene->DrawContents();
    scene->EndDraw();

    // The sky is drawn with the depth test off, which in Direct3D also stops depth writes.
    // Whatever follows is drawn over it, however near the box's sides are.
    std::vector<std::string> expected = {
        "BEGIN",
        "Clear 0 2 0x0 1",  // depth only, to 1.0
        TransformCall(D3DTS_WORLD),
        TransformCall(D3DTS_VIEW),
        StageStateCall(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        RenderStateCall(D3DRS_ZENABLE, FALSE),
        ShaderCall(0x102),
    };
    // Six sides, each a strip of two triangles with 20-byte vertices: three position floats and
    // two texture coordinates. A face without a texture is still drawn, with a null texture bound,
    // so the expectation follows what the sky box really loaded.
    for (int side = 0; side < 6; ++side) {
        expected.push_back(TextureCall(0, scene->renderer->skyBox->faceTextures[side] != nullptr));
        expected.push_back("UP 5 2 20");
    }
    // The depth test and the full view matrix must be back before the yacht is drawn, or it would
    // neither hide the water behind it nor stand at its place in the scene.
    expected.insert(expected.end(), {RenderStateCall(D3DRS_ZENABLE, TRUE), TransformCall(D3DTS_VIEW),
                                     StageStateCall(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
                                     ShaderCall(scene->renderer->meshShader)});
    // The hull comes before the sail, as in the draw list. A node without geometry still sets its
    // constants and binds null buffers, but issues no draw call.
    for (MeshNode* node : {&scene->hullNode, &scene->sailNode}) {
        expected.push_back(ConstantCall(4, 4));
        expected.push_back(ConstantCall(0, 4));
        expected.push_back(TextureCall(0, node->texture != nullptr));
        expected.push_back(node->HasGeometry() ? "INDICES 0" : "INDICES 0 null");
        expected.push_back(node->HasGeometry() ? "STREAM 0 32" : "STREAM 0 32 null");
        if (node->HasGeometry())
            expected.push_back("DIP 4 0 " + std::to_string(node->vertexBuffer.vertexCount()) + " 0 " +
                               std::to_string(node->indexBuffer.triangleCount()));
    }
    // The water returns to fixed-function drawing with texture coordinates generated from the
    // reflection vector. 2048 vertices in 32 columns make 64 rows, so there are 31 x 63 cells of
    // two triangles, 3906 in all. The last three states undo the generated coordinates and the
    // texture transform, which would otherwise distort the sky of the next frame.
    expected.insert(expected.end(),
                    {TransformCall(D3DTS_WORLD), TransformCall(D3DTS_VIEW), ShaderCall(0x52),
                     RenderStateCall(D3DRS_SPECULARENABLE, TRUE),
                     StageStateCall(0, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA),
                     StageStateCall(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                     StageStateCall(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
                     TextureCall(0, scene->renderer->skyBox->cubeTexture != nullptr),
                     TransformCall(D3DTS_TEXTURE0),
                     StageStateCall(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3),
                     StageStateCall(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR),
                     "STREAM 0 28", "INDICES 0", "DIP 4 0 2048 0 3906",
                     StageStateCall(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
                     StageStateCall(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE),
                     StageStateCall(0, D3DTSS_TEXCOORDINDEX, 0), "END"});
    EXPECT_EQ(device->CallsFrom(from), expected);

    // Per node: c4-c7 its world x view x projection, c0-c3 its world, both transposed.
    ASSERT_EQ(device->constantWrites.size(), constantsFrom + 4);
    // There are two writes per node, so node n has its pair at 2n and 2n + 1: the hull at 0 and 1,
    // the sail at 2 and 3.
    const MeshNode* nodes[2] = {&scene->hullNode, &scene->sailNode};
    for (int n = 0; n < 2; ++n) {
        const auto& wvp = device->constantWrites[constantsFrom + 2 * n];
        const auto& world = device->constantWrites[constantsFrom + 2 * n + 1];
        EXPECT_EQ(wvp.reg, 4u);
        EXPECT_EQ(wvp.values, Transposed(nodes[n]->worldViewProjection)) << n;
        EXPECT_EQ(world.reg, 0u);
        EXPECT_EQ(world.values, Transposed(nodes[n]->world)) << n;
    }
    // The hull floats: its matrix is the sea's, and the sail rides with it.
    D3DXMATRIX floating;
    // The sea has not been updated since the frame was prepared, so asking it again for the point
    // (10, 20) gives exactly the same matrix. The sail matches too because it adds no offset of
    // its own.
    scene->ocean->ComputeFloatingMatrix(10.0f, 20.0f, floating);
    EXPECT_EQ(scene->hullNode.world, floating);
    EXPECT_EQ(scene->sailNode.world, floating);

    // The sky's view keeps the rotation and drops the translation; the water's is whole.
    D3DXMATRIX skyView = scene->camera.viewMatrix;
    // With row vectors the translation is the fourth row. Clearing it keeps the eye at the centre
    // of the sky box wherever the camera moves.
    skyView._41 = skyView._42 = skyView._43 = 0.0f;
    const auto& writes = device->transformWrites;
    // Searching from the end finds the latest texture transform. Despite its name, this iterator
    // points to the matrix for the reflection vectors, not to a view matrix.
    const auto viewWrite = std::find_if(writes.rbegin(), writes.rend(),
                                        [](const auto& w) { return w.first == D3DTS_TEXTURE0; });
    ASSERT_NE(viewWrite, writes.rend());
    D3DXMATRIX reflection;
    // Reflection vectors are generated in camera space, so the inverse view rotation turns them
    // back to world space for the cube map. Negating the third column then flips their z, since
    // cube maps are addressed in a left-handed system and this scene is right-handed. Directions
    // need no translation, so that is cleared.
    D3DXMatrixInverse(&reflection, nullptr, &scene->camera.viewMatrix);
    reflection._41 = reflection._42 = reflection._43 = 0.0f;
    reflection._13 = -reflection._13;
    reflection._23 = -reflection._23;
    reflection._33 = -reflection._33;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(viewWrite->second.m[r][c], reflection.m[r][c], 1e-6f);
    // This accepts a match anywhere in the log; the position of the view writes within the frame
    // is already fixed by the call list above.
    bool sawSkyView = false;
    for (const auto& w : writes)
        if (w.first == D3DTS_VIEW && D3DXMATRIX(w.second) == skyView) sawSkyView = true;
    EXPECT_TRUE(sawSkyView);
}

// After a failed BeginScene nothing may be drawn and EndScene must not be called. The log
// therefore holds the attempt alone, without even the clear.
TEST_F(DeviceSceneTest, ARefusedBeginSceneSkipsTheFrame) {
    Restore();
    scene->UpdateScene(1.0f);
    device->beginSceneResult = D3DERR_INVALIDCALL;
    const size_t from = device->calls.size();
    EXPECT_FALSE(scene->BeginDraw());
    EXPECT_EQ(device->CallsFrom(from), std::vector<std::string>({"BEGIN"}));
}

// Covers both ways into a second restore: after Invalidate, which empties the draw list, and
// directly on top of a restored scene. Neither may list a node twice, since a doubled child would
// be updated twice a frame and a doubled mesh drawn twice.
TEST_F(DeviceSceneTest, RestoringTwiceKeepsOneHullOneSailAndOneChildEach) {
    Restore();
    scene->Invalidate();
    EXPECT_TRUE(scene->drawList.empty());
    Restore();
    Restore();
    EXPECT_EQ(scene->drawList, std::vector<MeshNode*>({&scene->hullNode, &scene->sailNode}));
    EXPECT_EQ(scene->rootNode.children, std::vector<SceneNode*>({&scene->hullNode}));
    EXPECT_EQ(scene->hullNode.children, std::vector<SceneNode*>({&scene->sailNode}));
    EXPECT_TRUE(scene->sailNode.children.empty());
    // The animation samples the new sea.
    ASSERT_TRUE(scene->hullNode.animation);
    // The cast relies on the hull being given a SwimOnWater by the restore. An animation still
    // pointing to the former sea would read an object that has been replaced.
    EXPECT_EQ(static_cast<SwimOnWater*>(scene->hullNode.animation.get())->ocean, scene->ocean.get());
}

// Two monitors show halves of one picture, so their waves have to agree along the shared edge.
// That needs the same noise from both restores, whichever runs first.
TEST_F(DeviceSceneTest, TwoUnitsGetTheSameSea) {
    Restore(LeftHalf);
    DeviceScene other;
    // The second scene must be current while it restores, so that its own camera is used. The
    // fixture's scene is put back afterwards, because the local one is destroyed before TearDown
    // runs.
    CurrentScene(&other);
    RestoreParameters parameters = {BackBuffer(), 1, 50, RightHalf};
    other.Restore(parameters);
    CurrentScene(scene.get());
    ASSERT_TRUE(scene->ocean && other.ocean);
    // A byte comparison of all noise frames: one random number drawn more or less before the noise
    // is built would show up here.
    EXPECT_EQ(0, std::memcmp(scene->ocean->noiseFrames, other.ocean->noiseFrames, sizeof(other.ocean->noiseFrames)));
}

// Direct3D 8 cannot reset a device while buffers in its default pool are alive, and dynamic
// buffers cannot be managed. The index buffer and the renderer are kept across the reset.
TEST_F(DeviceSceneTest, InvalidateLetsGoOfTheSeasDynamicBufferOnly) {
    Restore();
    ASSERT_FALSE(scene->ocean->vertexBuffer.empty());
    scene->Invalidate();
    EXPECT_TRUE(scene->ocean->vertexBuffer.empty());
    EXPECT_FALSE(scene->ocean->indexBuffer.empty());
    EXPECT_TRUE(scene->renderer);
}

TEST_F(DeviceSceneTest, FrozenTimeKeepsTheCameraStillWhileTheWaterMoves) {
    Restore();
    scene->UpdateScene(0.0f);
    const D3DXMATRIX view = scene->camera.viewMatrix;
    // The pointer is kept across the second update, which refills the same buffer, while the bytes
    // are copied so that the earlier contents survive for the comparison.
    const auto* storage = static_cast<fakes::MemoryVertexBuffer8*>(scene->ocean->vertexBuffer.buffer());
    const std::vector<BYTE> first = storage->bytes;
    // The sea reads real time here, unlike in the tests with a settable clock, so the test has to
    // wait. The unsigned difference stays correct even if the counter wraps during the wait.
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < 60) Sleep(10);  // let the sea's clock move on
    scene->UpdateScene(0.0f);
    EXPECT_EQ(scene->camera.viewMatrix, view);
    EXPECT_NE(storage->bytes, first);
}

// The flag alone would not show that the camera uses it, so the look-at point at 1.5 is also
// required to differ from the orbit centre.
TEST_F(DeviceSceneTest, HalvesKeepTheWanderingLookAt) {
    Restore(LeftHalf);
    EXPECT_TRUE(scene->camera.wanderingLookAt);
    scene->UpdateScene(1.5f);
    const D3DXVECTOR3 at = LookAtPoint(scene->camera, 1.5f);
    EXPECT_NE(at, scene->camera.lookTarget);
}

// --- Loaders ---------------------------------------------------------------------

TEST_F(DeviceSceneTest, ResourceBlobsOfTheProgram) {
    ResourceBlob blob;
    ASSERT_TRUE(LoadResourceBlob(IDR_HULL_MESH, &blob));
    // Eleven characters are compared, the signature, version and format of an X file, without the
    // string's terminator: the hull is stored as binary and the sail as text.
    EXPECT_EQ(0, std::memcmp(blob.data, "xof 0303bin", 11));
    ASSERT_TRUE(LoadResourceBlob(IDR_SAIL_MESH, &blob));
    EXPECT_EQ(0, std::memcmp(blob.data, "xof 0303txt", 11));
    EXPECT_FALSE(LoadResourceBlob(901, &blob));  // present but empty
    EXPECT_FALSE(LoadResourceBlob(4242, &blob));
}

TEST_F(DeviceSceneTest, MeshResourcesOfEachKind) {
    MeshBuffers qtk;
    ASSERT_EQ(LoadMeshResource(900, &qtk), S_OK);
    ASSERT_TRUE(qtk.vertexBuffer && qtk.indexBuffer);
    // A cube: 8 vertices of 32 bytes make 256, and 12 triangles of three 16-bit indices make 72.
    EXPECT_EQ(qtk.vertexCount, 8u);
    EXPECT_EQ(qtk.triangleCount, 12u);
    EXPECT_EQ(qtk.vertexBuffer->SizeBytes(), 256u);
    EXPECT_EQ(qtk.indexBuffer->SizeBytes(), 72u);
    D3DVERTEXBUFFER_DESC desc;
    qtk.vertexBuffer->VertexBuffer()->GetDesc(&desc);
    // Managed buffers survive a device reset, so Invalidate need not release meshes. The vertex
    // format is 0 because the layout comes from the shader's declaration.
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
    EXPECT_EQ(desc.FVF, 0u);

    for (int missingOrUnknown : {901, 902, 4242}) {
        MeshBuffers untouched;
        // The 77 is a marker: a failed load must leave the caller's structure as it was, which is
        // what lets a node keep its former mesh.
        untouched.vertexCount = 77;
        EXPECT_EQ(LoadMeshResource(missingOrUnknown, &untouched), E_FAIL) << missingOrUnknown;
        EXPECT_EQ(untouched.vertexCount, 77u);
    }
}

TEST_F(DeviceSceneTest, AMeshNodeKeepsItsMeshWhenTheNextResourceIsNoMesh) {
    MeshNode node;
    // A new node starts as a strip; loading a mesh switches it to a triangle list, which the index
    // counts here assume.
    EXPECT_EQ(node.primitiveType, D3DPT_TRIANGLESTRIP);
    ASSERT_EQ(node.LoadMesh(900), S_OK);
    EXPECT_EQ(node.primitiveType, D3DPT_TRIANGLELIST);
    IDirect3DVertexBuffer8* cube = node.vertexBuffer.buffer();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(node.indexBuffer.triangleCount(), 12u);

    EXPECT_EQ(node.LoadMesh(902), E_FAIL);
    // Comparing the buffer's address shows that the old mesh was kept, not released and built
    // again.
    EXPECT_EQ(node.vertexBuffer.buffer(), cube);
    ASSERT_EQ(node.LoadMesh(IDR_SAIL_MESH), S_OK);
    EXPECT_EQ(node.indexBuffer.triangleCount(), 150u);
    EXPECT_NE(node.vertexBuffer.buffer(), cube);
}

TEST_F(DeviceSceneTest, TheYachtsXMeshesLoadWithThirtyTwoByteVertices) {
    for (int id : {IDR_SAIL_MESH, IDR_HULL_MESH}) {
        MeshBuffers mesh;
        ASSERT_EQ(LoadMeshResource(id, &mesh), S_OK) << id;
        ASSERT_TRUE(mesh.vertexBuffer && mesh.indexBuffer) << id;
        EXPECT_EQ(mesh.vertexBuffer->SizeBytes(), mesh.vertexCount * 32) << id;
        EXPECT_EQ(mesh.indexBuffer->SizeBytes(), mesh.triangleCount * 6) << id;
        D3DINDEXBUFFER_DESC desc;
        mesh.indexBuffer->IndexBuffer()->GetDesc(&desc);
        EXPECT_EQ(desc.Format, D3DFMT_INDEX16) << id;
        // Every index names a vertex of the buffer, and the normals are unit length.
        const auto* indices = static_cast<fakes::MemoryIndexBuffer8*>(mesh.indexBuffer->IndexBuffer());
        const auto* vertices = static_cast<fakes::MemoryVertexBuffer8*>(mesh.vertexBuffer->VertexBuffer());
        const uint16_t* index = reinterpret_cast<const uint16_t*>(indices->bytes.data());
        for (DWORD i = 0; i < mesh.triangleCount * 3; ++i) ASSERT_LT(index[i], mesh.vertexCount) << id;
        for (DWORD v = 0; v < mesh.vertexCount; ++v) {
            const float* f = reinterpret_cast<const float*>(vertices->bytes.data() + v * 32);
            // A vertex starts with three position floats, so the normal is at floats 3 to 5. The
            // squared length is tested, which saves the root; a tolerance of 0.001 there allows
            // about 0.0005 in the length.
            const float length2 = f[3] * f[3] + f[4] * f[4] + f[5] * f[5];
            ASSERT_NEAR(length2, 1.0f, 1e-3f) << id << " vertex " << v;
        }
    }
    MeshBuffers sail;
    LoadMeshResource(IDR_SAIL_MESH, &sail);
    EXPECT_EQ(sail.triangleCount, 150u);
}

TEST_F(DeviceSceneTest, CD3DMeshKeepsTheMaterialsWithAmbientAsDiffuse) {
    CD3DMesh mesh("CD3DFile_Mesh");
    EXPECT_STREQ(mesh.name, "CD3DFile_Mesh");
    // The empty resource gives a fixed error code, while for data that is not an X file any
    // failure code is accepted. Neither may leave a mesh behind.
    EXPECT_EQ(mesh.CreateFromResource(device, 901), E_FAIL);  // empty resource
    EXPECT_TRUE(FAILED(mesh.CreateFromResource(device, 902)));  // no X data
    EXPECT_EQ(mesh.systemMemoryMesh, nullptr);

    ASSERT_EQ(mesh.CreateFromResource(device, IDR_SAIL_MESH), S_OK);
    ASSERT_NE(mesh.systemMemoryMesh, nullptr);
    // Loading fills just the system memory mesh; the one for the device stays null at this point.
    EXPECT_EQ(mesh.deviceMesh, nullptr);
    ASSERT_EQ(mesh.materialCount, 1u);
    const D3DMATERIAL8& m = mesh.materials[0];
    // The two colours are compared as bytes, alpha included, so the copy has to be exact.
    EXPECT_EQ(0, std::memcmp(&m.Ambient, &m.Diffuse, sizeof(m.Diffuse)));
    EXPECT_EQ(mesh.systemMemoryMesh->GetNumFaces(), 150u);

    ASSERT_EQ(mesh.SetVertexFormat(device, kMeshVertexFvf), S_OK);
    EXPECT_EQ(mesh.systemMemoryMesh->GetFVF(), kMeshVertexFvf);
    mesh.Destroy();
    EXPECT_EQ(mesh.systemMemoryMesh, nullptr);
    EXPECT_EQ(mesh.materialCount, 0u);
}

TEST_F(DeviceSceneTest, FindMediaFileTriesThePathThenTheBareName) {
    char path[MAX_PATH];
    // Both the output buffer and the name are required, and a null in either place is reported as
    // a bad argument, not as a file that was not found.
    EXPECT_EQ(FindMediaFile(nullptr, "x"), E_INVALIDARG);
    EXPECT_EQ(FindMediaFile(path, nullptr), E_INVALIDARG);

    const std::string fixture = std::string(VELMARIS_TEST_DATA) + "\\junk.bin";
    ASSERT_EQ(FindMediaFile(path, fixture.c_str()), S_OK);
    EXPECT_NE(std::string(path).find("junk.bin"), std::string::npos);

    EXPECT_EQ(FindMediaFile(path, "no-such-texture-anywhere.bmp"), E_FAIL);
    // The buffer still held the fixture's path from the call before, so this shows that a failed
    // search overwrites it with the name that was asked for.
    EXPECT_STREQ(path, "no-such-texture-anywhere.bmp");
}

}  // namespace
