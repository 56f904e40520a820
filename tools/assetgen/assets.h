// The list of generated files and the two jobs of the generator.
#pragma once

#include <string>

namespace assetgen {

// File names under resources/, in the order of their resource ids.
constexpr const char* kSkyFiles[6] = {"sky_107.jpg", "sky_108.jpg", "sky_109.jpg",
                                      "sky_110.jpg", "sky_111.jpg", "sky_112.jpg"};
constexpr const char* kSailFile = "sail.x";
constexpr const char* kHullFile = "hull.x";
constexpr const char* kAtlasFile = "yacht_texture.jpg";
constexpr const char* kSurfFile = "surf.wav";
constexpr const char* kIconFile = "velmaris.ico";
// Not embedded in the saver: the picture of the setup program's welcome and finish pages.
constexpr const char* kSetupSidebarFile = "setup_sidebar.bmp";
constexpr int kSetupSidebarWidth = 164, kSetupSidebarHeight = 314;  // what those pages give it at 96 dpi

// Writes every resource file into `dir` (which must exist); false and a message on failure.
bool GenerateAll(const std::string& dir);
// Renders docs/sky_unfolded.png and docs/yacht_*.png from the files in `resourceDir`.
bool RenderPreviews(const std::string& resourceDir, const std::string& docDir);

}  // namespace assetgen
