// The pictures of the first frame, kept in the data folder from one start to the next: a warm
// start reads them back instead of painting them again. Entries belong to one build of the
// game and one set of font files; another build starts afresh and clears the older ones.
#pragma once

#include <mutex>
#include <string>

#include "app/paint/pixels.h"

namespace app {

class PaintCache {
public:
    // Keeps its files in `dir` (made when first written to); an empty dir keeps nothing.
    explicit PaintCache(const std::string& dir);
    PaintCache(const PaintCache&) = delete;
    PaintCache& operator=(const PaintCache&) = delete;

    // Both may be called from several threads at once.
    bool Load(const std::string& key, Pixels& out) const;
    // Written whole or not at all (a new file moved into place).
    void Store(const std::string& key, const Pixels& pixels) const;

    // A file name for a picture of `name` as painted (or scaled) to w x h at `ppu`.
    static std::string Key(const std::string& name, int w, int h, float ppu);
    const std::string& Dir() const { return dir_; }

private:
    std::string root_, dir_;  // dir_: root_/<this build>
    mutable std::once_flag tidy_;
};

}  // namespace app
