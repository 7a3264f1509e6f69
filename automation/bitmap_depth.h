#pragma once
// A picture brought to the depth a saved file asks for.

#include "platform/bitmap.h"

namespace kobu::automation {

// The picture at 32, 24, 16 (5-5-5), 8, 4 or 1 bits per pixel. The paletted
// depths use fixed palettes (a 6x6x6 colour cube, the 16 standard colours,
// black and white) and the nearest colour of each.
platform::Bitmap ConvertDepth(const platform::Bitmap& source, int bits_per_pixel);

}  // namespace kobu::automation
