// PNG files of painted pixels (screenshots, the painter's gallery), through libpng alone:
// no image library with a dozen decoders of its own is bound at start.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Writes w x h pixels, 0xAARRGGBB each, rows `pitchBytes` apart, as an 8-bit RGBA PNG.
// False (and *error) when the file cannot be written whole, a full disk included.
bool WritePng(const std::string& path, const uint32_t* argb, int w, int h, int pitchBytes, std::string* error);

}  // namespace app
