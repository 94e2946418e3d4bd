#include "app/sdl/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <span>
#include <type_traits>

#include "app/paint/raster.h"

namespace app {

FontCache::FontCache() = default;

namespace {

// The few SDL_ttf functions used, from the library loaded on first use.
struct Ttf {
    decltype(&::TTF_Init) init;
    decltype(&::TTF_Quit) quit;
    decltype(&::TTF_OpenFont) open;
    decltype(&::TTF_OpenFontRW) openRW;
    decltype(&::TTF_CloseFont) close;
    decltype(&::TTF_SetFontHinting) hinting;
    decltype(&::TTF_SetFontSize) setSize;  // optional: without it a face is reopened
    decltype(&::TTF_RenderUTF8_Blended) render;
    decltype(&::TTF_FontLineSkip) lineSkip;
    decltype(&::TTF_FontHeight) height;
};

// nullptr when the library or one of its functions is missing (said once on SDL's log).
const Ttf* LoadTtf() {
    static const Ttf* loaded = []() -> const Ttf* {
        static Ttf t{};
        void* lib = dlopen("libSDL2_ttf-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            SDL_Log("fonts: cannot load libSDL2_ttf-2.0.so.0: %s", why ? why : "?");
            return nullptr;
        }
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn && all) SDL_Log("fonts: libSDL2_ttf-2.0.so.0 lacks %s", name);
            all = all && fn;
        };
        get(t.init, "TTF_Init");
        get(t.quit, "TTF_Quit");
        get(t.open, "TTF_OpenFont");
        get(t.openRW, "TTF_OpenFontRW");
        get(t.close, "TTF_CloseFont");
        get(t.hinting, "TTF_SetFontHinting");
        get(t.render, "TTF_RenderUTF8_Blended");
        get(t.lineSkip, "TTF_FontLineSkip");
        get(t.height, "TTF_FontHeight");
        t.setSize = reinterpret_cast<decltype(t.setSize)>(dlsym(lib, "TTF_SetFontSize"));
        return all ? &t : nullptr;
    }();
    return loaded;
}

// Font files mapped once for the whole process (every cache, every size): FreeType then
// reads glyphs from memory, where through the file each one took a seek and a read (a
// dozen system calls for a clock tick's digits). Kept for good.
struct MappedFonts {
    std::mutex mutex;
    std::map<std::string, std::span<const uint8_t>> files;
};
MappedFonts& TheMappedFonts() {
    static MappedFonts m;
    return m;
}

// Empty when the file cannot be mapped; the face is then opened from its file.
std::span<const uint8_t> MappedFontFile(const std::string& path) {
    MappedFonts& m = TheMappedFonts();
    std::lock_guard lock(m.mutex);
    if (auto it = m.files.find(path); it != m.files.end()) return it->second;
    std::span<const uint8_t> bytes;
    if (const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT_MAX) {
            void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) bytes = {static_cast<const uint8_t*>(p), size_t(st.st_size)};
        }
        close(fd);
    }
    m.files.emplace(path, bytes);
    return bytes;
}

// FreeType's faces come from one library object: making or dropping one is serialised
// across caches; each cache's faces are then used by one thread at a time.
std::mutex& FaceLock() {
    static std::mutex m;
    return m;
}

}  // namespace

FontCache::~FontCache() {
    if (!ttfOwned_) return;
    const Ttf& ttf = *LoadTtf();
    {
        std::lock_guard lock(FaceLock());
        for (auto& [key, kept] : fonts_) ttf.close(kept.font);
    }
    ttf.quit();
}

TTF_Font* FontCache::Get(FontFace face, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 2048);
    auto it = fonts_.find(int(face));
    if (it != fonts_.end() && it->second.size == pixelSize) return it->second.font;
    if (missing_.count(int(face))) return nullptr;
    const Ttf* ttf = LoadTtf();
    if (!ttf) return nullptr;
    // Another size of an open face: the face is resized, its glyph cache starts afresh.
    if (it != fonts_.end() && ttf->setSize && ttf->setSize(it->second.font, pixelSize) == 0) {
        it->second.size = pixelSize;
        return it->second.font;
    }
    TTF_Font* font = nullptr;
    {
        std::lock_guard lock(FaceLock());
        // TTF_Init counts its callers, so every cache pairs its own Init and Quit.
        if (!ttfOwned_) ttfOwned_ = ttf->init() == 0;
        if (it != fonts_.end()) {
            ttf->close(it->second.font);
            fonts_.erase(it);
        }
        if (ttfOwned_) {
            const std::string path = FontPath(face);
            const std::span<const uint8_t> bytes = MappedFontFile(path);
            SDL_RWops* rw = bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
            font = rw ? ttf->openRW(rw, 1, pixelSize) : ttf->open(path.c_str(), pixelSize);
        }
    }
    if (!font) {
        SDL_Log("painter: cannot open %s: %s", FontPath(face).c_str(), SDL_GetError());
        missing_.insert(int(face));
        return nullptr;
    }
    ttf->hinting(font, TTF_HINTING_LIGHT);
    fonts_[int(face)] = {font, pixelSize};
    return font;
}

void TtfGlyphSource::Render(FontFace face, int pixelSize, const std::string& text, AlphaMask& mask) {
    TTF_Font* font = fonts_.Get(face, pixelSize);
    if (!font || text.empty()) return;
    SDL_Surface* s = RenderTextBlended(font, text.c_str());
    if (!s) return;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return;
    SDL_LockSurface(argb);
    mask.w = argb->w;
    mask.h = argb->h;
    mask.a.resize(size_t(mask.w) * mask.h);
    for (int y = 0; y < mask.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch);
        for (int x = 0; x < mask.w; ++x) mask.a[size_t(y) * mask.w + x] = (row[x] >> 24) / 255.0f;
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

SDL_Surface* RenderTextBlended(TTF_Font* font, const char* text) {
    const Ttf* ttf = LoadTtf();
    return ttf && font ? ttf->render(font, text, SDL_Color{255, 255, 255, 255}) : nullptr;
}

int FontLineSkip(TTF_Font* font) {
    const Ttf* ttf = LoadTtf();
    return ttf && font ? ttf->lineSkip(font) : 0;
}

int FontHeight(TTF_Font* font) {
    const Ttf* ttf = LoadTtf();
    return ttf && font ? ttf->height(font) : 0;
}

void ReleaseFontPages() {
    MappedFonts& m = TheMappedFonts();
    std::lock_guard lock(m.mutex);
    // Read-only and never written: every page is the file's own, read again when needed.
    for (const auto& [path, bytes] : m.files)
        if (!bytes.empty()) madvise(const_cast<uint8_t*>(bytes.data()), bytes.size(), MADV_DONTNEED);
}

void SdlPaintLog(const std::string& line) { SDL_Log("%s", line.c_str()); }

}  // namespace app
