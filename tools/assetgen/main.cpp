// assetgen: makes every picture, mesh and sound the saver embeds, from fixed seeds.
//
//   assetgen generate OUTDIR          write the resource files into OUTDIR
//   assetgen previews RESDIR DOCDIR   render the documentation pictures from the files in RESDIR
//
// The outputs are committed under resources/; running `generate` again must reproduce
// them byte for byte.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/assetgen/assets.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "generate") == 0) return assetgen::GenerateAll(argv[2]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "previews") == 0) return assetgen::RenderPreviews(argv[2], argv[3]) ? 0 : 1;
    std::fprintf(stderr, "usage: assetgen generate OUTDIR\n       assetgen previews RESDIR DOCDIR\n");
    return 2;
}
