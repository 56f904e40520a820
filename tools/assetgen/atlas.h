// The yacht's 512 x 512 texture atlas: hull paint, teak deck, coachroof, sails, spars.
#pragma once

#include "tools/assetgen/image_io.h"

namespace assetgen {

Image PaintAtlas(uint32_t seed);

}  // namespace assetgen
