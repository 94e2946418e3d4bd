/*
 * Checks the pixel layout, lets libpng encode straight into an open file, then flushes and closes
 * it before reporting the first step that failed.
 */
#include "app/sdl/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace app {

bool WritePng(const std::string& path, const uint32_t* argb, int w, int h, int pitchBytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    };
    // A row may be padded but not shorter than its pixels: w = 100 needs a pitch of at least 400.
    if (!argb || w <= 0 || h <= 0 || pitchBytes < w * 4 || pitchBytes % 4 != 0) return fail("no pixels");
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words, as they lie in memory here
    const bool written = png_image_write_to_stdio(&image, f, 0, argb, pitchBytes, nullptr) != 0;
    const std::string why = image.message;
    png_image_free(&image);
    const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
    // Saved now because fclose may overwrite errno; 0 means no reason was given, and EIO stands
    // in.
    const int flushErrno = errno;
    // Buffered writes succeed on a full disk; the flush and close are where it shows.
    const bool closed = std::fclose(f) == 0;
    // Tested after the close, so no failure leaves the file open.
    if (!written) return fail(why.empty() ? "cannot encode" : why);
    if (!flushed) return fail(std::strerror(flushErrno ? flushErrno : EIO));
    if (!closed) return fail(std::strerror(errno ? errno : EIO));
    return true;
}

}  // namespace app
