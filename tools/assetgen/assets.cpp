#include "tools/assetgen/assets.h"

#include <cstdio>

#include "tools/assetgen/atlas.h"
#include "tools/assetgen/icon.h"
#include "tools/assetgen/preview.h"
#include "tools/assetgen/sky.h"
#include "tools/assetgen/surf.h"
#include "tools/assetgen/yacht.h"

namespace assetgen {

namespace {

constexpr uint32_t kSkySeed = 20261;
constexpr uint32_t kAtlasSeed = 141;
constexpr uint32_t kSurfSeed = 145;
constexpr int kSkyQuality = 94;
constexpr int kAtlasQuality = 90;

bool Save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir + "/" + name;
    if (bytes.empty() || !WriteFile(path, bytes)) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%-20s %7zu bytes\n", name.c_str(), bytes.size());
    return true;
}

XMaterial YachtMaterial() {
    XMaterial m;
    m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 0.8f;
    m.power = 20.0f;
    m.specular[0] = m.specular[1] = m.specular[2] = 0.2f;
    return m;
}

// The sky and the yacht texture as the saver sees them: decoded from the files in `dir`.
bool ReadSceneImages(const std::string& dir, Image faces[kSkyFaceCount], Image& atlas) {
    std::vector<uint8_t> bytes;
    for (int f = 0; f < kSkyFaceCount; ++f) {
        if (!ReadFile(dir + "/" + kSkyFiles[f], bytes) || !DecodeImage(bytes, faces[f])) {
            std::fprintf(stderr, "assetgen: cannot read %s\n", kSkyFiles[f]);
            return false;
        }
    }
    if (!ReadFile(dir + "/" + kAtlasFile, bytes) || !DecodeImage(bytes, atlas)) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", kAtlasFile);
        return false;
    }
    return true;
}

// The yacht under the moon, upright, from the saver's orbit (50 to 130 units out,
// 10 to 50 up); empty when the scene's files in `dir` cannot be read.
Image RenderSetupSidebar(const std::string& dir) {
    Image faces[kSkyFaceCount], atlas;
    if (!ReadSceneImages(dir, faces, atlas)) return {};
    // Seen from just past the moon's side: the moon above the sails, its glitter below the hull.
    const PreviewView view{1.62, 110, 18, kSetupSidebarWidth, kSetupSidebarHeight};
    return RenderYacht(BuildHull(), BuildRig(), atlas, faces, view);
}

}  // namespace

bool GenerateAll(const std::string& dir) {
    Image faces[kSkyFaceCount];
    SkyParams sky;
    sky.seed = kSkySeed;
    GenerateSky(sky, faces);
    bool ok = true;
    for (int f = 0; f < kSkyFaceCount; ++f) {
        // The zenith is baseline, the rest progressive, as the saver's loader is expected to meet.
        const JpegKind kind = f == 2 ? JpegKind::Baseline : JpegKind::Progressive;
        ok &= Save(dir, kSkyFiles[f], EncodeJpeg(faces[f], kSkyQuality, kind));
    }

    const Mesh rig = BuildRig(), hull = BuildHull();
    if (rig.vertices.size() != 91 || rig.TriangleCount() != 150) {
        std::fprintf(stderr, "assetgen: rig has %zu vertices and %zu faces, not 91 and 150\n", rig.vertices.size(),
                     rig.TriangleCount());
        return false;
    }
    const std::string sailText = WriteXText(rig, "SailAndMast", YachtMaterial());
    ok &= Save(dir, kSailFile, std::vector<uint8_t>(sailText.begin(), sailText.end()));
    ok &= Save(dir, kHullFile, WriteXBinary(hull, "Hull", YachtMaterial()));
    ok &= Save(dir, kAtlasFile, EncodeJpeg(PaintAtlas(kAtlasSeed), kAtlasQuality, JpegKind::Progressive));
    ok &= Save(dir, kSurfFile, EncodeWave(SynthesizeSurf(kSurfSeed)));
    ok &= Save(dir, kIconFile, EncodeIco({DrawIcon(16), DrawIcon(32), DrawIcon(48), DrawIcon(256)}));
    ok &= Save(dir, kSetupSidebarFile, EncodeBmp(RenderSetupSidebar(dir)));
    return ok;
}

bool RenderPreviews(const std::string& resourceDir, const std::string& docDir) {
    Image faces[kSkyFaceCount], atlas;
    if (!ReadSceneImages(resourceDir, faces, atlas)) return false;
    bool ok = Save(docDir, "sky_unfolded.png", EncodePng(UnfoldSky(faces, 256)));
    const Mesh rig = BuildRig(), hull = BuildHull();
    struct Shot {
        const char* name;
        PreviewView view;
    };
    // Views from the saver's orbit: 50 to 130 units out, 10 to 50 up, looking at (0, 20, 0).
    const Shot shots[] = {
        {"yacht_moonside.png", {1.45, 95, 16, 640, 480}},
        {"yacht_bow.png", {0.55, 70, 22, 640, 480}},
        {"yacht_stern.png", {2.7, 60, 45, 640, 480}},
        {"yacht_far.png", {-2.2, 130, 12, 640, 480}},
        {"yacht_close.png", {-0.9, 50, 10, 640, 480}},
    };
    for (const Shot& s : shots) ok &= Save(docDir, s.name, EncodePng(RenderYacht(hull, rig, atlas, faces, s.view)));
    ok &= Save(docDir, "yacht_texture.png", EncodePng(atlas));
    ok &= Save(docDir, "yacht_uv_layout.png", EncodePng(DrawUvLayout(atlas, hull, rig, 2)));
    Image icon = DrawIcon(256);
    ok &= Save(docDir, "icon_256.png", EncodePng(icon));
    return ok;
}

}  // namespace assetgen
