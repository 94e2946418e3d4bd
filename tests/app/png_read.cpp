// The tests' PNG reader: decodes independently of the writer under test.
#include "pixels.h"

#include <cstring>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace app::test {

SurfacePtr LoadPng(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image expand any PNG to four channels, so each pixel is 4 bytes in R,
    // G, B, A order; n only receives the file's own channel count.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return nullptr;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    // Rows go one at a time because the surface's pitch may exceed w * 4. Without a surface the
    // copy is skipped, but the decoded data is still freed.
    if (s)
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch, data + size_t(y) * w * 4, size_t(w) * 4);
    stbi_image_free(data);
    return s;
}

}  // namespace app::test
