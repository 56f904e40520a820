// The program icon: the yacht under the moon, drawn for each size rather than scaled.
#pragma once

#include "tools/assetgen/image_io.h"

namespace assetgen {

// An RGBA image of `size` x `size`.
Image DrawIcon(int size);

}  // namespace assetgen
