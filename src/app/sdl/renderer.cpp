// Sections: canvas mapping | texture cache | sprites | text | frame | screenshot.
#include "app/sdl/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/sdl/png_file.h"
#include "app/sdl/turn_blit.h"

namespace app {

namespace {

// Draws into a fresh target texture until it goes, then puts the renderer's target and clip
// back. The picture is copied in, not blended, so the texture keeps its colours and alpha.
class TargetScope {
public:
    TargetScope(SDL_Renderer* r, SDL_Texture* target, SDL_Texture* picture) : r_(r), picture_(picture) {
        clipped_ = SDL_RenderIsClipEnabled(r);
        if (clipped_) SDL_RenderGetClipRect(r, &clip_);
        previous_ = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        SDL_SetTextureColorMod(picture, 255, 255, 255);
        SDL_SetTextureAlphaMod(picture, 255);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    }
    ~TargetScope() {
        SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(r_, previous_);
        if (clipped_) SDL_RenderSetClipRect(r_, &clip_);
    }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    SDL_Renderer* r_;
    SDL_Texture* picture_;
    SDL_Texture* previous_ = nullptr;
    SDL_Rect clip_{};
    bool clipped_ = false;
};


uint8_t To8(float v) { return uint8_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255)); }

// A texture of `format` holding ARGB pixels as they are: an opaque picture's alpha bytes are
// 0xFF, so an XRGB texture of it still reads as ARGB. nullptr when it cannot be made.
SDL_Texture* Upload(SDL_Renderer* r, const void* pixels, int w, int h, int pitch, Uint32 format, int access) {
    SDL_Texture* t = SDL_CreateTexture(r, format, access, w, h);
    if (t && SDL_UpdateTexture(t, nullptr, pixels, pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    return t;
}

// A texture's own pixels, for reading while this lives: those of a streaming texture on the
// software renderer, which are the texture itself. `px` is null for any other texture.
struct TexturePixels {
    explicit TexturePixels(SDL_Texture* t) : tex(t) {
        void* p = nullptr;
        if (t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0 && SDL_LockTexture(t, nullptr, &p, &pitch) == 0)
            px = static_cast<const uint32_t*>(p);
    }
    ~TexturePixels() {
        if (px) SDL_UnlockTexture(tex);
    }
    TexturePixels(const TexturePixels&) = delete;
    TexturePixels& operator=(const TexturePixels&) = delete;
    SDL_Texture* tex;
    const uint32_t* px = nullptr;
    int w = 0, h = 0, pitch = 0;
};

}  // namespace

bool BlendFillRect(SDL_Surface* s, const SDL_Rect& r, SDL_Color colour) {
    if (!s || !s->format || s->format->BytesPerPixel != 4) return false;
    const bool alpha = s->format->format == SDL_PIXELFORMAT_ARGB8888;
    if (!alpha && s->format->format != SDL_PIXELFORMAT_RGB888) return false;
    SDL_Rect cut;
    const SDL_Rect all{0, 0, s->w, s->h};
    if (!SDL_IntersectRect(&r, &all, &cut)) return true;
    // SDL's arithmetic: each channel d * (255 - a) / 255 + c * a / 255, truncated; the alpha of
    // an ARGB target goes the same way towards a, an XRGB target's spare byte is 0. Bytes
    // little-endian: B, G, R, A.
    const unsigned a = colour.a, keep = 255 - a;
    const uint8_t add[4] = {uint8_t(colour.b * a / 255), uint8_t(colour.g * a / 255), uint8_t(colour.r * a / 255),
                            uint8_t(alpha ? a : 0)};
    const uint8_t mul[4] = {uint8_t(keep), uint8_t(keep), uint8_t(keep), uint8_t(alpha ? keep : 0)};
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch) + size_t(cut.x) * 4;
        const int bytes = cut.w * 4;
        for (int i = 0; i < bytes; i += 4)
            for (int k = 0; k < 4; ++k) {
                const unsigned x = unsigned(row[i + k]) * mul[k];
                row[i + k] = uint8_t(((x + 1 + (x >> 8)) >> 8) + add[k]);  // x / 255, exact for x <= 65025
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return true;
}

// The pixels the software renderer draws on, when it draws on the output (not a layer): the
// window's surface, or the one it was made for.
SDL_Surface* Renderer::Output() const {
    if (!snap_ || SDL_GetRenderTarget(renderer_)) return nullptr;
    if (surface_) return surface_;
    SDL_Window* w = SDL_RenderGetWindow(renderer_);
    return w ? SDL_GetWindowSurface(w) : nullptr;
}

// ---- texture cache ------------------------------------------------------------------------

Renderer::Renderer(SDL_Renderer* renderer) : Renderer(renderer, Options{}) {}

Renderer::Renderer(SDL_Renderer* renderer, Options options)
    : renderer_(renderer), options_(options), opaqueFormat_(SDL_PIXELFORMAT_ARGB8888) {
    SDL_RendererInfo info{};
    snap_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// SDL's software renderer cuts rectangles to whole pixels by truncation, which puts every
// picture up to a pixel up and left of where a GPU draws it; rounding first keeps them where
// they belong.
SDL_FRect Renderer::Place(const SDL_FRect& r) const {
    if (!snap_) return r;
    const float x0 = std::round(r.x), y0 = std::round(r.y);
    return {x0, y0, std::max(1.0f, std::round(r.x + r.w) - x0), std::max(1.0f, std::round(r.y + r.h) - y0)};
}

Renderer::~Renderer() { DropCaches(); }

size_t Renderer::TakePaintedBytes() {
    const size_t n = paintedBytes_;
    paintedBytes_ = 0;
    return n;
}

void Renderer::DropCaches() {
    for (auto& [key, list] : entries_)
        for (auto& e : list) {
            SDL_DestroyTexture(e->tex);
            for (const auto& s : e->sized) SDL_DestroyTexture(s.tex);
            for (const auto& s : e->tinted) SDL_DestroyTexture(s.tex);
            for (const auto& t : e->turned) SDL_DestroyTexture(t.tex);
        }
    if (under_) SDL_DestroyTexture(under_);
    under_ = nullptr;
    entries_.clear();
    lru_.clear();
    stats_.textureBytes = 0;
    turnedBytes_ = 0;
    stats_.cachedTextures = 0;
}

Renderer::Entry* Renderer::Insert(std::unique_ptr<Entry> e) {
    e->lastFrame = frame_;
    e->lastUsed = now_;
    e->id = nextId_;
    nextId_ = nextId_ >= (1u << 24) ? 1 : nextId_ + 1;
    lru_.push_front(e.get());
    e->lru = lru_.begin();
    stats_.textureBytes += size_t(e->w) * e->h * 4;
    Entry* raw = e.get();
    entries_[e->key].push_back(std::move(e));
    stats_.cachedTextures = int(lru_.size());
    return raw;
}

void Renderer::Touch(Entry* e) {
    e->lastFrame = frame_;
    e->lastUsed = now_;
    lru_.splice(lru_.begin(), lru_, e->lru);
}

void Renderer::Destroy(Entry* e) {
    SDL_DestroyTexture(e->tex);
    stats_.textureBytes -= size_t(e->w) * e->h * 4;
    paintedBytes_ += size_t(e->w) * e->h * 4;  // freed, worth handing back once still
    for (const auto* copies : {&e->sized, &e->tinted})
        for (const auto& s : *copies) {
            SDL_DestroyTexture(s.tex);
            stats_.textureBytes -= size_t(s.w) * s.h * 4;
        }
    while (!e->turned.empty()) DropTurned(e, e->turned.size() - 1);
    lru_.erase(e->lru);
    auto it = entries_.find(e->key);
    auto& list = it->second;
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == e; }));
    if (list.empty()) entries_.erase(it);
    stats_.cachedTextures = int(lru_.size());
}

void Renderer::Evict(size_t budget) {
    // Never evict what this frame drew: it would only be painted again next frame.
    while (stats_.textureBytes > budget && !lru_.empty() && lru_.back()->lastFrame != frame_) Destroy(lru_.back());
    // The least recent are at the back: what no frame has drawn for a while belongs to a
    // screen that has gone.
    if (now_ - lastSweep_ < 1.0) return;
    lastSweep_ = now_;
    while (!lru_.empty() && lru_.back()->lastFrame != frame_ && now_ - lru_.back()->lastUsed > options_.unusedSeconds)
        Destroy(lru_.back());
    // So do the copies of a picture still in use that no frame has drawn for a while: the
    // sizes, tints and turns of cards that have gone (the chest screen's glow, a level's deal).
    for (Entry* e : lru_) {
        for (auto* copies : {&e->sized, &e->tinted})
            for (size_t i = copies->size(); i-- > 0;) {
                const Entry::Sized& c = (*copies)[i];
                if (now_ - c.lastUsed <= options_.unusedSeconds) continue;
                SDL_DestroyTexture(c.tex);
                stats_.textureBytes -= size_t(c.w) * c.h * 4;
                paintedBytes_ += size_t(c.w) * c.h * 4;  // freed, worth handing back once still
                copies->erase(copies->begin() + std::ptrdiff_t(i));
            }
        for (size_t i = e->turned.size(); i-- > 0;)
            if (now_ - e->turned[i].lastUsed > options_.unusedSeconds) DropTurned(e, i);
    }
}

void Renderer::ReleaseUnused() {
    while (!lru_.empty() && lru_.back()->lastFrame != frame_) Destroy(lru_.back());
}

Renderer::Entry* Renderer::FindSprite(const std::string& name, const SpriteRequest& r, bool moving) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    Entry* best = nullptr;
    float bestErr = 1e30f;
    for (auto& e : it->second) {
        if (!TextureServes(e->w, e->h, e->ppu, r)) continue;
        const float err = std::fabs(e->w - r.texW) + std::fabs(e->h - r.texH);
        if (err < bestErr) {
            bestErr = err;
            best = e.get();
        }
    }
    if (!best && moving) {
        for (auto& e : it->second) {
            if (!TextureServesInMotion(e->w, e->h, r)) continue;
            const float err = std::fabs(std::log(float(e->w) / r.texW)) + std::fabs(std::log(float(e->h) / r.texH));
            if (err < bestErr) {
                bestErr = err;
                best = e.get();
            }
        }
    }
    if (best) Touch(best);
    return best;
}

Renderer::Entry* Renderer::AddSprite(const std::string& name, const SpriteRequest& r, const Pixels& painted) {
    if (painted.Empty()) return nullptr;
    paintedBytes_ += painted.argb.size() * sizeof(uint32_t);
    const uint64_t t0 = SDL_GetPerformanceCounter();
    SDL_Texture* tex = nullptr;
    const bool opaque = std::all_of(painted.argb.begin(), painted.argb.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
    if (snap_) {
        // Streaming, so that DrawDirect can read its pixels (on this renderer they are the
        // texture itself: no second copy). An opaque one keeps its 0xFF alpha bytes either way.
        tex = Upload(renderer_, painted.argb.data(), painted.w, painted.h, painted.w * 4,
                     opaque ? OpaqueFormat() : Uint32(SDL_PIXELFORMAT_ARGB8888), SDL_TEXTUREACCESS_STREAMING);
    }
    // A surface over the painted pixels (no copy) keeps the upload what it always was.
    SDL_Surface* view = tex ? nullptr
                            : SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(painted.argb.data()), painted.w,
                                                                 painted.h, 32, painted.w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (view) {
        tex = SDL_CreateTextureFromSurface(renderer_, view);
        SDL_FreeSurface(view);
    }
    stats_.paintSeconds += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    ++stats_.spritePaints;
    auto e = std::make_unique<Entry>();
    e->key = name;
    e->w = TextureBucket(r.texW);
    e->h = TextureBucket(r.texH);
    e->ppu = r.ppu;
    e->uniform = std::adjacent_find(painted.argb.begin(), painted.argb.end(), std::not_equal_to<>()) == painted.argb.end();
    e->argb = painted.argb.front();
    e->opaque = opaque;
    e->tex = tex;
    return Insert(std::move(e));
}

// Paints every texture this frame lacks before drawing, spread over worker threads: a
// first frame of a table is dozens of cards, each independent of the others.
void Renderer::PaintMissing(const eng::DrawList& list, const CanvasMapping& m, const std::function<void()>& meanwhile) {
    struct Job {
        const std::string* name;
        SpriteRequest req;
        int restW = 0, restH = 0;  // the copy at rest to make too (see SizedTexture), when wanted
        Pixels painted, sized;
        std::string paintedKey, sizedKey;  // cache entries to write, when read from no file
    };
    std::vector<Job> jobs;
    for (const auto& item : list.items) {
        if (item.kind != eng::DrawItem::Kind::Sprite) continue;
        const SpriteRequest r = RequestSprite(item, m);
        const bool moving = motion_.Moving(item);
        if (!r.visible || FindSprite(item.sprite, r, moving)) continue;
        const int bw = TextureBucket(r.texW), bh = TextureBucket(r.texH);
        int restW = 0, restH = 0;
        if (!RestSize(item, m, r, moving, &restW, &restH) || (restW == bw && restH == bh)) restW = restH = 0;
        const auto queued = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) {
            return *j.name == item.sprite && TextureBucket(j.req.texW) == bw && TextureBucket(j.req.texH) == bh &&
                   (!r.sliced || std::fabs(j.req.ppu - r.ppu) <= r.ppu * kTextureReuse);
        });
        if (queued == jobs.end()) {
            jobs.push_back({&item.sprite, r, restW, restH});
        } else if (queued->restW == 0 && restW > 0) {  // a turned copy came first; this one rests
            queued->restW = restW;
            queued->restH = restH;
        }
    }
    if (jobs.empty()) return;  // nothing to overlap with: text is made as it is drawn
    // The largest first, so that the last one to finish is a small one.
    auto work = [](const Job& j) { return j.req.texW * j.req.texH + float(j.restW) * float(j.restH); };
    std::stable_sort(jobs.begin(), jobs.end(), [&](const Job& a, const Job& b) { return work(a) > work(b); });
    const uint64_t t0 = SDL_GetPerformanceCounter();
    // The scaled copy a picture at rest is drawn from is made here too, beside the painting,
    // rather than by the renderer on this thread.
    // Only the first frame's pictures are kept from one start to the next: they are what a
    // start waits for.
    const PaintCache* cache = frame_ == 1 ? cache_.get() : nullptr;
    std::atomic<int> reads{0};
    auto read = [cache, &reads](const std::string& key, int w, int h, Pixels& out) {
        const bool ok = cache && cache->Load(key, out) && out.w == w && out.h == h;
        if (ok) ++reads;
        return ok;
    };
    auto paint = [&](Job& j) {
        const int w = TextureBucket(j.req.texW), h = TextureBucket(j.req.texH);
        const float ppu = j.req.sliced ? j.req.ppu : 0;
        const std::string key = cache ? PaintCache::Key(*j.name, w, h, ppu) : std::string();
        if (!read(key, w, h, j.painted)) {
            j.painted = painter_.Paint(*j.name, w, h, ppu);
            if (cache) j.paintedKey = key;
        }
        const auto& px = j.painted.argb;
        const bool uniform = std::adjacent_find(px.begin(), px.end(), std::not_equal_to<>()) == px.end();
        if (j.restW <= 0 || j.painted.Empty() || uniform) return;
        const std::string sizedKey = cache ? PaintCache::Key(*j.name, j.restW, j.restH, ppu) + ".from." + key : std::string();
        if (!read(sizedKey, j.restW, j.restH, j.sized)) {
            j.sized = ResizeBilinear(j.painted, j.restW, j.restH);
            if (cache) j.sizedKey = sizedKey;
        }
    };
    if (jobs.size() == 1 && !meanwhile) {
        paint(jobs[0]);
    } else {
        if (!pool_) pool_ = std::make_unique<PaintPool>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        pool_->Run(jobs.size(), [&](size_t i) { paint(jobs[i]); }, meanwhile);
    }

    stats_.paintSeconds += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
    stats_.cacheReads += reads;
    // Textures belong to the renderer's thread: created here, in order.
    for (Job& j : jobs) {
        if (Entry* e = AddSprite(*j.name, j.req, j.painted); e && !j.sized.Empty()) AddSized(e, j.sized);
        if (!j.paintedKey.empty()) toStore_.emplace_back(std::move(j.paintedKey), std::move(j.painted));
        if (!j.sizedKey.empty() && !j.sized.Empty()) toStore_.emplace_back(std::move(j.sizedKey), std::move(j.sized));
    }
}

void Renderer::UsePaintCache(const std::string& dir) { cache_ = std::make_unique<PaintCache>(dir); }

// ---- sprites --------------------------------------------------------------------------------

namespace {

// Radial fill: the part of the quad swept clockwise from 12 o'clock, as a triangle fan
// whose outer points run along the quad's edges (corners included, so it is exact).
void DrawRadial(SDL_Renderer* r, SDL_Texture* tex, const SDL_FRect& dst, float sdlAngleDeg, float amount, SDL_Color col) {
    const float hw = dst.w * 0.5f, hh = dst.h * 0.5f, cx = dst.x + hw, cy = dst.y + hh;
    const float end = std::clamp(amount, 0.0f, 1.0f) * 2.0f * float(M_PI);
    const float k = std::atan2(hw, hh);
    std::vector<float> phis{0.0f};
    for (float c : {k, float(M_PI) - k, float(M_PI) + k, 2.0f * float(M_PI) - k})
        if (c < end) phis.push_back(c);
    phis.push_back(end);
    const float a = sdlAngleDeg * float(M_PI) / 180.0f, ca = std::cos(a), sa = std::sin(a);
    std::vector<SDL_Vertex> v;
    v.reserve(phis.size() + 1);
    auto vertex = [&](float lx, float ly) {
        SDL_Vertex out;
        out.position = {cx + lx * ca - ly * sa, cy + lx * sa + ly * ca};
        out.color = col;
        // Clamped: the software renderer drops triangles whose coordinates stray outside 0..1.
        out.tex_coord = {std::clamp(0.5f + lx / (2 * hw), 0.0f, 1.0f), std::clamp(0.5f + ly / (2 * hh), 0.0f, 1.0f)};
        return out;
    };
    v.push_back(vertex(0, 0));
    for (float phi : phis) {
        const float dx = std::sin(phi), dy = -std::cos(phi);
        const float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f, std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
        v.push_back(vertex(dx * t, dy * t));
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    std::vector<int> idx;
    for (int i = 1; i + 1 < int(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    SDL_RenderGeometry(r, tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

// One colour at rest is a filled rectangle: a stretched copy costs SDL's software renderer
// a scratch surface of the drawn size (a dim drawn over the whole screen) and two passes.
// Blended over `out` (the output's own pixels, when known) by our own fill, SDL's blended
// fill being slow for the dims and faders laid over a whole screen.
void DrawUniform(SDL_Renderer* r, SDL_Surface* out, uint32_t argb, SDL_Rect d, eng::FillMethod fill, float amount,
                 SDL_Color col) {
    if (fill == eng::FillMethod::Horizontal && amount < 1.0f) {
        d.w = std::max(1, int(std::lround(d.w * amount)));
    } else if (fill == eng::FillMethod::Vertical && amount < 1.0f) {
        const int h = std::max(1, int(std::lround(d.h * amount)));
        d.y += d.h - h;
        d.h = h;
    }
    auto mod = [](uint32_t channel, uint8_t by) { return uint8_t((channel * by + 127) / 255); };
    const uint8_t a = mod(argb >> 24, col.a);
    if (a == 0) return;
    const SDL_Color c{mod((argb >> 16) & 0xFF, col.r), mod((argb >> 8) & 0xFF, col.g), mod(argb & 0xFF, col.b), a};
    if (out && a != 255) {
        SDL_Rect cut = d, clip;
        if (SDL_RenderIsClipEnabled(r)) {
            SDL_RenderGetClipRect(r, &clip);
            if (!SDL_IntersectRect(&d, &clip, &cut)) return;
        }
        SDL_RenderFlush(r);  // what is queued lands first
        if (BlendFillRect(out, cut, c)) return;
    }
    SDL_SetRenderDrawBlendMode(r, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, a);
    SDL_RenderFillRect(r, &d);
}

}  // namespace

// The picture of `e` scaled to exactly w x h, made once. SDL's software renderer shifts the
// samples of a scaled copy that a clip cuts, so a frame drawn only where it changed would not
// match the whole one; a copy drawn 1:1 cuts exactly.
SDL_Texture* Renderer::SizedTexture(Entry* e, int w, int h) {
    for (auto& s : e->sized)
        if (s.w == w && s.h == h) {
            s.lastUsed = now_;
            return s.tex;
        }
    SDL_Texture* t = SDL_CreateTexture(renderer_, e->opaque && !e->text ? OpaqueFormat() : Uint32(SDL_PIXELFORMAT_ARGB8888),
                                       SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    ++stats_.sizedMade;
    {
        TargetScope into(renderer_, t, e->tex);
        SDL_RenderCopy(renderer_, e->tex, nullptr, nullptr);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    KeepSized(e, w, h, t);
    return t;
}

// Sizes kept per picture, the least recently drawn going first; those no frame has drawn for
// a while go too (the cards they were for have gone).
constexpr size_t kSizedPerPicture = 6;
// Tints kept per picture: a card back rests in the deck's shades and covered; one fading at
// rest goes through a tint a frame and takes the least recently drawn slot.
constexpr size_t kTintedPerPicture = 8;
// A large picture pulsing (the chest screen's glow) makes a tint a frame that no later frame
// reuses: beyond this many bytes only the two drawn last are kept.
constexpr size_t kTintedBytesPerPicture = size_t(512) << 10;

namespace {

// Returns the bytes it freed.
template <class Copy>
size_t KeepCopy(std::vector<Copy>& copies, size_t cap, const Copy& copy, double now, double unused,
                size_t& textureBytes, size_t capBytes = SIZE_MAX) {
    size_t freed = 0;
    auto drop = [&](size_t i) {
        SDL_DestroyTexture(copies[i].tex);
        textureBytes -= size_t(copies[i].w) * copies[i].h * 4;
        freed += size_t(copies[i].w) * copies[i].h * 4;
        copies.erase(copies.begin() + std::ptrdiff_t(i));
    };
    for (size_t i = copies.size(); i-- > 0;)
        if (now - copies[i].lastUsed > unused) drop(i);
    if (copies.size() >= cap) {
        size_t oldest = 0;
        for (size_t i = 1; i < copies.size(); ++i)
            if (copies[i].lastUsed < copies[oldest].lastUsed) oldest = i;
        drop(oldest);
    }
    copies.push_back(copy);
    textureBytes += size_t(copy.w) * copy.h * 4;
    auto bytes = [&] {
        size_t n = 0;
        for (const Copy& c : copies) n += size_t(c.w) * c.h * 4;
        return n;
    };
    while (copies.size() > 2 && bytes() > capBytes) {
        size_t oldest = 0;
        for (size_t i = 1; i < copies.size(); ++i)
            if (copies[i].lastUsed < copies[oldest].lastUsed) oldest = i;
        drop(oldest);
    }
    return freed;
}

}  // namespace

void Renderer::KeepSized(Entry* e, int w, int h, SDL_Texture* t) {
    // What it frees is worth handing back once still.
    paintedBytes_ +=
        KeepCopy(e->sized, kSizedPerPicture, Entry::Sized{w, h, t, now_}, now_, options_.unusedSeconds, stats_.textureBytes);
}

// `from` (the picture of `e` at w x h) tinted and faded by `tint` once, so that drawing it is
// a plain blend, upright, turned or scaled. Upright where it is opaque it is exactly what
// tinting it at each draw makes; at its soft edges the two round apart by at most 2 in 255,
// turned by at most 3. A picture fading gets a copy a frame: the chest screen's pulsing rays and
// glow cost a third of tinting them as they blend.
SDL_Texture* Renderer::TintedTexture(Entry* e, SDL_Texture* from, int w, int h, uint32_t tint) {
    for (auto& c : e->tinted)
        if (c.w == w && c.h == h && c.tint == tint) {
            c.lastUsed = now_;
            return c.tex;
        }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    ++stats_.sizedMade;
    ++stats_.tintedMade;
    {
        TargetScope into(renderer_, t, from);
        SDL_SetTextureColorMod(from, (tint >> 16) & 0xFF, (tint >> 8) & 0xFF, tint & 0xFF);
        SDL_SetTextureAlphaMod(from, tint >> 24);
        SDL_RenderCopy(renderer_, from, nullptr, nullptr);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // it is turned and scaled as the picture was
    paintedBytes_ += KeepCopy(e->tinted, kTintedPerPicture, Entry::Sized{w, h, t, now_, tint}, now_,
                              options_.unusedSeconds, stats_.textureBytes, kTintedBytesPerPicture);
    return t;
}

// Whether `item` is drawn 1:1 from a copy of its exact drawn size (see DrawSprite), and that size.
bool Renderer::RestSize(const eng::DrawItem& item, const CanvasMapping& m, const SpriteRequest& r, bool moving, int* w,
                        int* h) const {
    if (!snap_ || moving || item.w < 0 || item.h < 0) return false;
    if (item.fill == eng::FillMethod::Radial && std::clamp(item.fillAmount, 0.0f, 1.0f) < 1.0f) return false;
    const float cx = m.PixelX(item.cx), cy = m.PixelY(item.cy);
    const SDL_FRect dst = Place({cx - r.dstW * 0.5f, cy - r.dstH * 0.5f, r.dstW, r.dstH});
    if (item.rotation != 0 && !NegligibleTurn(item.rotation, dst.w, dst.h)) return false;
    *w = int(dst.w);
    *h = int(dst.h);
    return *w > 0 && *h > 0;
}

// A copy at rest made from the painting elsewhere: kept as SizedTexture keeps its own.
void Renderer::AddSized(Entry* e, const Pixels& sized) {
    for (const auto& s : e->sized)
        if (s.w == sized.w && s.h == sized.h) return;
    SDL_Texture* t = nullptr;
    if (e->opaque && OpaqueFormat() != SDL_PIXELFORMAT_ARGB8888) {
        t = Upload(renderer_, sized.argb.data(), sized.w, sized.h, sized.w * 4, OpaqueFormat(), SDL_TEXTUREACCESS_STATIC);
    } else if (SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(sized.argb.data()), sized.w,
                                                                      sized.h, 32, sized.w * 4, SDL_PIXELFORMAT_ARGB8888)) {
        t = SDL_CreateTextureFromSurface(renderer_, view);
        SDL_FreeSurface(view);
    }
    if (!t) return;  // SizedTexture makes it when drawn
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    paintedBytes_ += sized.argb.size() * sizeof(uint32_t);
    KeepSized(e, sized.w, sized.h, t);
}

// The picture of `e` drawn w x h, turned by `angle` (SDL's degrees), flipped and tinted by
// `tint` (0xAARRGGBB), made once the way DrawDirect draws it turning, so that a card
// landing at an angle does not shift; drawn 1:1 it costs a blend of its pixels. A turn
// within a hundredth of a degree of a kept one is the kept one (a road's segments come out a
// hair apart as its view scrolls). nullptr when it cannot be made or kept.
const Renderer::Entry::Turned* Renderer::TurnedTexture(Entry* e, uint32_t tint, int w, int h, float angle, int flip) {
    constexpr float kSameTurn = 0.01f;
    for (auto& t : e->turned)
        if (t.w == w && t.h == h && std::fabs(t.angle - angle) < kSameTurn && t.flip == flip && t.tint == tint) {
            t.lastUsed = now_;
            return &t;
        }
    for (size_t i = e->turned.size(); i-- > 0;)  // the tilted cards they were for have gone
        if (now_ - e->turned[i].lastUsed > options_.unusedSeconds) DropTurned(e, i);
    const double a = double(angle) * M_PI / 180.0;
    const double c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
    const int bw = int(std::ceil(w * c + h * sn)), bh = int(std::ceil(w * sn + h * c));
    // Padded evenly, so the turn about the middle stays on whole pixels.
    const int padX = std::max(1, (bw - w) / 2 + 2), padY = std::max(1, (bh - h) / 2 + 2);
    const int tw = w + 2 * padX, th = h + 2 * padY;
    // Within a share of the budget; beyond it a picture is turned afresh each frame, as a
    // road of hundreds of segments would otherwise fill memory with their copies.
    if (turnedBytes_ + size_t(tw) * th * 4 > turnedBudget_) return nullptr;
    // The first frame's turned copies are kept with its pictures (see PaintCache).
    std::string cacheKey;
    Pixels px;
    if (frame_ == 1 && cache_) {
        char tinted[16];
        std::snprintf(tinted, sizeof tinted, ".%08x", unsigned(tint));
        cacheKey = PaintCache::Key(e->key, e->w, e->h, e->ppu) + ".turn." + std::to_string(w) + "x" + std::to_string(h) +
                   "." + std::to_string(std::lround(double(angle) * 1000)) + "." + std::to_string(flip) +
                   (tint == 0xFFFFFFFF ? "" : tinted);
        if (cache_->Load(cacheKey, px) && px.w == tw && px.h == th) {
            ++stats_.cacheReads;
            cacheKey.clear();
        } else {
            px = {};
        }
    }
    if (px.Empty()) {
        const TexturePixels from(e->tex);
        if (!from.px) return nullptr;
        px = Pixels(tw, th);
        SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(px.argb.data(), tw, th, 32, tw * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!view) return nullptr;
        const SDL_Color mod{Uint8(tint >> 16), Uint8(tint >> 8), Uint8(tint), Uint8(tint >> 24)};
        TurnBlend(from.px, from.w, from.h, from.pitch, view, SDL_Rect{0, 0, tw, th},
                  {SDL_FRect{float(padX), float(padY), float(w), float(h)}, angle, flip, mod});
        SDL_FreeSurface(view);
        Unpremultiply(px.argb.data(), px.argb.size());
        ++stats_.turnedMade;
    }
    SDL_Texture* t = nullptr;
    if (SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(px.argb.data(), tw, th, 32, tw * 4, SDL_PIXELFORMAT_ARGB8888)) {
        t = SDL_CreateTextureFromSurface(renderer_, view);
        SDL_FreeSurface(view);
    }
    if (!t) return nullptr;
    if (!cacheKey.empty()) toStore_.emplace_back(std::move(cacheKey), std::move(px));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    e->turned.push_back({w, h, flip, angle, padX, padY, tw, th, t, now_, tint});
    stats_.textureBytes += size_t(tw) * th * 4;
    turnedBytes_ += size_t(tw) * th * 4;
    return &e->turned.back();
}

void Renderer::DropTurned(Entry* e, size_t i) {
    const Entry::Turned& t = e->turned[i];
    SDL_DestroyTexture(t.tex);
    stats_.textureBytes -= size_t(t.texW) * t.texH * 4;
    turnedBytes_ -= size_t(t.texW) * t.texH * 4;
    paintedBytes_ += size_t(t.texW) * t.texH * 4;  // freed, worth handing back once still
    e->turned.erase(e->turned.begin() + std::ptrdiff_t(i));
}

void Renderer::DrawSprite(const eng::DrawItem& item, const CanvasMapping& m, Entry* e, bool moving, bool turning) {
    const SpriteRequest r = RequestSprite(item, m);
    const float tw = r.dstW, th = r.dstH;
    const float cx = m.PixelX(item.cx), cy = m.PixelY(item.cy);
    const SDL_FRect dst = Place({cx - tw * 0.5f, cy - th * 0.5f, tw, th});
    // Counter-clockwise in a y-up canvas is counter-clockwise on screen too, which in
    // SDL's y-down, clockwise-positive angle is negative.
    double angle = -double(item.rotation);
    if (snap_ && angle != 0 && NegligibleTurn(item.rotation, dst.w, dst.h)) angle = 0;
    int flip = SDL_FLIP_NONE;
    if (item.w < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (item.h < 0) flip |= SDL_FLIP_VERTICAL;
    const SDL_Color col{To8(item.color.r), To8(item.color.g), To8(item.color.b), To8(item.color.a)};
    const float f = std::clamp(item.fillAmount, 0.0f, 1.0f);
    if (item.fill == eng::FillMethod::Radial && f < 1.0f) {
        DrawRadial(renderer_, e->tex, dst, float(angle), f, col);
        return;
    }
    if (snap_ && angle == 0 && flip == SDL_FLIP_NONE && !moving) {
        // At rest on the software renderer: 1:1 from a copy of the drawn size (see SizedTexture).
        const int w = int(dst.w), h = int(dst.h);
        if (e->uniform) {
            DrawUniform(renderer_, Output(), e->argb, SDL_Rect{int(dst.x), int(dst.y), w, h}, item.fill, f, col);
            return;
        }
        SDL_Texture* tex = (w == e->w && h == e->h) ? e->tex : SizedTexture(e, w, h);
        if (!tex) return;
        SDL_Color mod = col;
        if (const uint32_t tint = (uint32_t(col.a) << 24) | (uint32_t(col.r) << 16) | (uint32_t(col.g) << 8) | col.b;
            tint != 0xFFFFFFFF) {
            if (SDL_Texture* t = TintedTexture(e, tex, w, h, tint)) {
                tex = t;
                mod = {255, 255, 255, 255};
            }
        }
        SDL_SetTextureColorMod(tex, mod.r, mod.g, mod.b);
        SDL_SetTextureAlphaMod(tex, mod.a);
        SDL_Rect src{0, 0, w, h};
        SDL_Rect d{int(dst.x), int(dst.y), w, h};
        if (item.fill == eng::FillMethod::Horizontal && f < 1.0f) {
            src.w = d.w = std::max(1, int(std::lround(w * f)));
        } else if (item.fill == eng::FillMethod::Vertical && f < 1.0f) {
            src.h = d.h = std::max(1, int(std::lround(h * f)));
            src.y = h - src.h;
            d.y += h - src.h;
        }
        // Nothing shows through an opaque picture: a plain copy, far cheaper than blending.
        const bool copy = e->opaque && col.a == 255;
        if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, tex, &src, &d);
        if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return;
    }
    const bool whole = item.fill == eng::FillMethod::None || f >= 1.0f;
    const uint32_t tint = (uint32_t(col.a) << 24) | (uint32_t(col.r) << 16) | (uint32_t(col.g) << 8) | col.b;
    if (snap_ && whole && !moving && !turning) {
        // At rest at an angle, or flipped: 1:1 from a copy turned once.
        const float turn = float(std::remainder(angle, 360.0));
        if (const Entry::Turned* t = TurnedTexture(e, tint, int(dst.w), int(dst.h), turn, flip)) {
            SDL_SetTextureColorMod(t->tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(t->tex, 255);
            const SDL_Rect d{int(dst.x) - t->padX, int(dst.y) - t->padY, t->texW, t->texH};
            SDL_RenderCopy(renderer_, t->tex, nullptr, &d);
            return;
        }
    }
    // Turning, in flight, or past the turned copies' budget.
    if (whole && DrawDirect(e, dst, angle, flip, col)) return;
    // Elsewhere SDL turns it as it draws. Tinted or faded, the picture is tinted once and then
    // drawn plainly (see TintedTexture).
    SDL_Texture* from = e->tex;
    SDL_Color mod = col;
    if (snap_ && tint != 0xFFFFFFFF)
        if (SDL_Texture* t = TintedTexture(e, e->tex, e->w, e->h, tint)) {
            from = t;
            mod = {255, 255, 255, 255};
        }
    SDL_SetTextureColorMod(from, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(from, mod.a);
    if (item.fill == eng::FillMethod::Horizontal && f < 1.0f) {
        const int sw = std::max(1, int(std::lround(e->w * f)));
        const SDL_Rect src{0, 0, sw, e->h};
        const SDL_FRect d{dst.x, dst.y, dst.w * float(sw) / float(e->w), dst.h};
        const SDL_FPoint centre{dst.w * 0.5f, dst.h * 0.5f};
        SDL_RenderCopyExF(renderer_, from, &src, &d, angle, &centre, SDL_RendererFlip(flip));
    } else if (item.fill == eng::FillMethod::Vertical && f < 1.0f) {
        const int sh = std::max(1, int(std::lround(e->h * f)));
        const SDL_Rect src{0, e->h - sh, e->w, sh};
        const float dh = dst.h * float(sh) / float(e->h);
        const SDL_FRect d{dst.x, dst.y + dst.h - dh, dst.w, dh};
        const SDL_FPoint centre{dst.w * 0.5f, dst.h * 0.5f - (dst.h - dh)};
        SDL_RenderCopyExF(renderer_, from, &src, &d, angle, &centre, SDL_RendererFlip(flip));
    } else {
        SDL_RenderCopyExF(renderer_, from, nullptr, &dst, angle, nullptr, SDL_RendererFlip(flip));
    }
}

// `e` turned, scaled, flipped and tinted in one pass straight onto the software renderer's
// own surface (see TurnBlend); false when this renderer or picture does not allow it.
bool Renderer::DrawDirect(Entry* e, const SDL_FRect& dst, double angle, int flip, SDL_Color col) {
    // Upright and unflipped, SDL's own scaling is faster (and not turned through scratch).
    if (angle == 0 && flip == SDL_FLIP_NONE) return false;
    return BlendDirect(e, dst, angle, flip, col);
}

// The same, upright too: scaled text, which SDL would stretch and then tint through its
// slowest blitter.
bool Renderer::BlendDirect(Entry* e, const SDL_FRect& dst, double angle, int flip, SDL_Color col) {
    SDL_Surface* out = Output();
    if (!out) return false;
    SDL_Rect clip{0, 0, out->w, out->h};
    if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &clip);
    SDL_RenderFlush(renderer_);  // what is queued lands first
    const TexturePixels from(e->tex);
    if (!from.px) return false;
    const bool drawn = TurnBlend(from.px, from.w, from.h, from.pitch, out, clip, {dst, angle, flip, col});
    stats_.directDraws += drawn;
    return drawn;
}

// ---- text -------------------------------------------------------------------------------------

namespace {

std::string TextKey(const eng::DrawItem& item, int pixelSize) {
    std::string key = "\x01";  // cannot clash with a sprite name
    key += item.bold ? 'B' : 'R';
    key += std::to_string(pixelSize);
    key += char('0' + int(item.align));
    key += '|';
    key += item.text;
    return key;
}

}  // namespace

// The lines of `item` in white at `pixelSize`, on one surface (nullptr without its font).
SDL_Surface* Renderer::RenderText(const eng::DrawItem& item, int pixelSize) {
    std::vector<SDL_Surface*> lines;
    int maxW = 1, skip = 0, height = 0;
    {
        TTF_Font* font = textFonts_.Get(item.bold ? FontFace::SansBold : FontFace::Sans, pixelSize);
        if (!font) return nullptr;
        size_t start = 0;
        while (true) {
            const size_t nl = item.text.find('\n', start);
            const std::string line = item.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            SDL_Surface* s = line.empty() ? nullptr : RenderTextBlended(font, line.c_str());
            if (s) maxW = std::max(maxW, s->w);
            lines.push_back(s);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        skip = FontLineSkip(font);
        height = FontHeight(font);
    }
    const int totalH = std::max(1, skip * (int(lines.size()) - 1) + height);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, maxW, totalH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        for (size_t i = 0; i < lines.size(); ++i) {
            SDL_Surface* s = lines[i];
            if (!s) continue;
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            int x = 0;
            if (item.align == eng::TextAlign::Center) x = (maxW - s->w) / 2;
            else if (item.align == eng::TextAlign::Right) x = maxW - s->w;
            SDL_Rect d{x, int(i) * skip, s->w, s->h};
            SDL_BlitSurface(s, nullptr, out, &d);
        }
    }
    for (SDL_Surface* s : lines) SDL_FreeSurface(s);
    return out;
}

Renderer::Entry* Renderer::TextTexture(const eng::DrawItem& item, int pixelSize, bool moving) {
    std::string key = TextKey(item, pixelSize);
    if (auto it = entries_.find(key); it != entries_.end() && !it->second.empty()) {
        Touch(it->second.front().get());
        return it->second.front().get();
    }
    if (moving) {
        // Text scaled in flight (a popup growing in) borrows the nearest size already made,
        // as sprites do, rather than a font and a texture for every pixel size it passes.
        const int lo = int(std::ceil(pixelSize / kMotionReuseMax)), hi = int(pixelSize / kMotionReuseMin);
        for (int d = 1; pixelSize - d >= lo || pixelSize + d <= hi; ++d)
            for (int q : {pixelSize - d, pixelSize + d}) {
                if (q < lo || q > hi || q < 1) continue;
                if (auto it = entries_.find(TextKey(item, q)); it != entries_.end() && !it->second.empty()) {
                    Touch(it->second.front().get());
                    return it->second.front().get();
                }
            }
    }
    const uint64_t t0 = SDL_GetPerformanceCounter();
    // The first frame's text is kept with its pictures (see PaintCache): a warm start opens
    // no font before its first picture.
    std::string cacheKey;
    Pixels cached;
    if (frame_ == 1 && cache_) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
        char name[40];
        std::snprintf(name, sizeof name, "text.%016llx.%zu", static_cast<unsigned long long>(h), key.size());
        cacheKey = name;
        if (cache_->Load(cacheKey, cached)) ++stats_.cacheReads;
        else cached = {};
    }
    SDL_Surface* out = cached.Empty() ? RenderText(item, pixelSize)
                                      : SDL_CreateRGBSurfaceWithFormatFrom(cached.argb.data(), cached.w, cached.h, 32,
                                                                          cached.w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    if (!cacheKey.empty() && cached.Empty()) {
        Pixels p(out->w, out->h);
        for (int y = 0; y < out->h; ++y)
            std::memcpy(p.Row(y), static_cast<const uint8_t*>(out->pixels) + size_t(y) * out->pitch, size_t(out->w) * 4);
        toStore_.emplace_back(std::move(cacheKey), std::move(p));
    }
    SDL_Texture* tex = nullptr;
    if (snap_ && out->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // Streaming, so that BlendDirect can read it (see AddSprite).
        tex = Upload(renderer_, out->pixels, out->w, out->h, out->pitch, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING);
    }
    if (!tex) tex = SDL_CreateTextureFromSurface(renderer_, out);
    const int w = out->w, h = out->h;
    SDL_FreeSurface(out);
    stats_.paintSeconds += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    ++stats_.textRenders;
    auto e = std::make_unique<Entry>();
    e->key = std::move(key);
    e->text = true;
    e->ppu = float(pixelSize);
    e->w = w;
    e->h = h;
    e->tex = tex;
    return Insert(std::move(e));
}

// 1 for text drawn at the size it was rendered at; else the stretch of a borrowed size.
float Renderer::TextScale(const eng::DrawItem& item, const CanvasMapping& m, const Entry& e) {
    const int px = int(std::lround(item.fontSize * m.scale));
    return (e.ppu > 0 && px != int(e.ppu)) ? float(px) / e.ppu : 1.0f;
}

void Renderer::DrawText(const eng::DrawItem& item, const CanvasMapping& m, Entry* e) {
    const float rectW = std::fabs(item.w) * m.scale;
    const float s = TextScale(item, m, *e), ew = e->w * s, eh = e->h * s;
    // Text wider than its box shrinks to fit rather than spilling over its neighbours.
    const float k = (rectW > 0 && ew > rectW) ? rectW / ew : 1.0f;
    const float dw = ew * k, dh = eh * k;
    const float cx = m.PixelX(item.cx), cy = m.PixelY(item.cy);
    float x = cx - dw * 0.5f;
    if (item.align == eng::TextAlign::Left) x = cx - rectW * 0.5f;
    else if (item.align == eng::TextAlign::Right) x = cx + rectW * 0.5f - dw;
    const float y = cy - dh * 0.5f;
    const double angle = -double(item.rotation);
    const SDL_FPoint centre{cx - x, cy - y};
    const uint8_t alpha = To8(item.color.a);
    // Text is rendered white: the colour is its tint.
    const SDL_Color colour{To8(item.color.r), To8(item.color.g), To8(item.color.b), alpha};
    const SDL_Color shadow{0, 0, 0, To8(0.35f * item.color.a)};
    if (snap_ && angle == 0 && s == 1.0f) {
        // Unturned on the software renderer: 1:1, from a copy of the drawn size if it shrank.
        const SDL_FRect f = Place({x, y, dw, dh});
        const int w = int(f.w), h = int(f.h);
        SDL_Texture* tex = (w == e->w && h == e->h) ? e->tex : SizedTexture(e, w, h);
        if (!tex) return;
        // SDL's blend, so that it looks the same drawn into a layer (see DrawUnderVeil).
        if (item.shadow) {
            const SDL_FRect sf = Place({x, y + 2.0f * m.scale, dw, dh});
            const SDL_Rect sd{int(sf.x), int(sf.y), w, h};
            SDL_SetTextureColorMod(tex, 0, 0, 0);
            SDL_SetTextureAlphaMod(tex, shadow.a);
            SDL_RenderCopy(renderer_, tex, nullptr, &sd);
        }
        SDL_SetTextureColorMod(tex, colour.r, colour.g, colour.b);
        SDL_SetTextureAlphaMod(tex, alpha);
        const SDL_Rect d{int(f.x), int(f.y), w, h};
        SDL_RenderCopy(renderer_, tex, nullptr, &d);
        return;
    }
    // Turned about the item's middle, which BlendDirect takes as the rectangle's own middle
    // turned about it.
    auto aboutItsMiddle = [&](const SDL_FRect& r) {
        const double a = angle * M_PI / 180.0, px = r.x + centre.x, py = r.y + centre.y;
        const double mx = r.x + r.w * 0.5 - px, my = r.y + r.h * 0.5 - py;
        const double nx = px + mx * std::cos(a) - my * std::sin(a), ny = py + mx * std::sin(a) + my * std::cos(a);
        return SDL_FRect{float(nx - r.w * 0.5), float(ny - r.h * 0.5), r.w, r.h};
    };
    if (item.shadow) {
        // 2 units straight down, turned with the text.
        const float d = 2.0f * m.scale, a = float(angle * M_PI / 180.0);
        const SDL_FRect sd = Place({x - d * std::sin(a), y + d * std::cos(a), dw, dh});
        if (!BlendDirect(e, aboutItsMiddle(sd), angle, SDL_FLIP_NONE, shadow)) {
            SDL_SetTextureColorMod(e->tex, 0, 0, 0);
            SDL_SetTextureAlphaMod(e->tex, shadow.a);
            SDL_RenderCopyExF(renderer_, e->tex, nullptr, &sd, angle, &centre, SDL_FLIP_NONE);
        }
    }
    const SDL_FRect dst = Place({x, y, dw, dh});
    if (BlendDirect(e, aboutItsMiddle(dst), angle, SDL_FLIP_NONE, colour)) return;
    SDL_SetTextureColorMod(e->tex, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(e->tex, alpha);
    SDL_RenderCopyExF(renderer_, e->tex, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);
}

// ---- frame ------------------------------------------------------------------------------------

// What `item` draws this frame: its texture (painted if need be) and the blit that says
// where, for telling what changed since the last frame. False when it draws nothing.
bool Renderer::Describe(const eng::DrawItem& item, const CanvasMapping& m, Op& op, TintedBlit& b) {
    op = {&item, nullptr, false, false};
    b = {};
    const SDL_Color col{To8(item.color.r), To8(item.color.g), To8(item.color.b), To8(item.color.a)};
    b.tint = (uint32_t(col.a) << 24) | (uint32_t(col.r) << 16) | (uint32_t(col.g) << 8) | col.b;
    b.blit.tx = m.PixelX(item.cx);
    b.blit.ty = m.PixelY(item.cy);
    b.blit.angle = -item.rotation * float(M_PI) / 180.0f;
    if (item.kind == eng::DrawItem::Kind::Sprite) {
        const SpriteRequest r = RequestSprite(item, m);
        if (!r.visible) return false;
        op.moving = motion_.Moving(item);
        op.turning = motion_.Turning(item);
        Entry* e = FindSprite(item.sprite, r, op.moving);
        if (!e)
            e = AddSprite(item.sprite, r,
                          painter_.Paint(item.sprite, TextureBucket(r.texW), TextureBucket(r.texH), r.sliced ? r.ppu : 0));
        if (!e) return false;
        op.entry = e;
        b.blit.texture = float(e->id);
        b.blit.lx = -r.dstW * 0.5f;
        b.blit.ly = -r.dstH * 0.5f;
        b.blit.lw = r.dstW;
        b.blit.lh = r.dstH;
        b.blit.flipX = item.w < 0 ? 1.0f : 0.0f;
        b.blit.flipY = item.h < 0 ? 1.0f : 0.0f;
        b.blit.sy = float(int(item.fill));
        b.blit.amount = std::clamp(item.fillAmount, 0.0f, 1.0f);
        if (item.fill == eng::FillMethod::Radial) {  // the sweep may reach the quad's corners
            b.blit.radial = 1;
            b.blit.quadW = r.dstW;
            b.blit.quadH = r.dstH;
        }
        b.blit.sx = op.moving ? 1.0f : 0.0f;  // drawn another way in motion (a turn looks the same either way)
        b.blit.sw = motion_.Fading(item) ? 1.0f : 0.0f;  // and while fading: its tinted copy comes once it holds its tint
        return true;
    }
    if (item.text.empty() || item.color.a <= 0.0f) return false;
    const int px = int(std::lround(item.fontSize * m.scale));
    if (px < 1) return false;
    Entry* e = TextTexture(item, px, motion_.Moving(item));
    if (!e) return false;
    op.entry = e;
    const float rectW = std::fabs(item.w) * m.scale;
    const float ts = TextScale(item, m, *e), ew = e->w * ts, eh = e->h * ts;
    const float k = (rectW > 0 && ew > rectW) ? rectW / ew : 1.0f;
    const float dw = ew * k, dh = eh * k;
    float x = -dw * 0.5f;
    if (item.align == eng::TextAlign::Left) x = -rectW * 0.5f;
    else if (item.align == eng::TextAlign::Right) x = rectW * 0.5f - dw;
    const float shadow = item.shadow ? 2.0f * m.scale + 1 : 0;  // the drop shadow's reach
    b.blit.texture = float(e->id);
    b.blit.lx = x - shadow;
    b.blit.ly = -dh * 0.5f - shadow;
    b.blit.lw = dw + 2 * shadow;
    b.blit.lh = dh + 2 * shadow;
    b.blit.flipX = item.shadow ? 1.0f : 0.0f;
    return true;
}

void Renderer::DrawOp(const Op& op, const CanvasMapping& m) {
    if (op.item->kind == eng::DrawItem::Kind::Sprite) DrawSprite(*op.item, m, op.entry, op.moving, op.turning);
    else DrawText(*op.item, m, op.entry);
}

// Whether `op` hides everything under it within `r`: an opaque picture at rest, upright and
// whole, drawn over all of `r`.
bool Renderer::Covers(const Op& op, const CanvasMapping& m, const SDL_Rect& r) const {
    const eng::DrawItem& it = *op.item;
    if (!snap_ || it.kind != eng::DrawItem::Kind::Sprite || !op.entry || !op.entry->opaque || op.moving) return false;
    if (it.rotation != 0 || it.w < 0 || it.h < 0 || To8(it.color.a) != 255) return false;
    if (it.fill != eng::FillMethod::None && it.fillAmount < 1.0f) return false;
    const SpriteRequest q = RequestSprite(it, m);
    const SDL_FRect d = Place({m.PixelX(it.cx) - q.dstW * 0.5f, m.PixelY(it.cy) - q.dstH * 0.5f, q.dstW, q.dstH});
    return d.x <= float(r.x) && d.y <= float(r.y) && d.x + d.w >= float(r.x + r.w) && d.y + d.h >= float(r.y + r.h);
}

// The last of `candidates` (indices into this frame's ops, back to front) that hides all of
// `r`; drawing starts there. 0 when none does.
int Renderer::TopCover(const std::vector<int>& candidates, const CanvasMapping& m, const SDL_Rect& r) const {
    for (size_t k = candidates.size(); k-- > 0;)
        if (Covers(ops_[size_t(candidates[k])], m, r)) return int(k);
    return 0;
}

// The index of this frame's top op when it is a veil over the screen: a sprite drawn over all
// of `view` where the last frame drew it, its tint alone changed (the fader between screens, a
// popup's dim coming in). -1 otherwise.
int Renderer::VeilOverStill(const CanvasMapping& m, const SDL_Rect& view) const {
    if (!snap_ || blits_.size() < 2 || blits_.size() != lastBlits_.size()) return -1;
    const size_t k = blits_.size() - 1;
    const Op& top = ops_[k];
    if (top.item->kind != eng::DrawItem::Kind::Sprite || top.moving || top.turning || top.item->rotation != 0) return -1;
    if (std::memcmp(&blits_[k].blit, &lastBlits_[k].blit, sizeof(BlitCommand)) != 0) return -1;
    const SpriteRequest q = RequestSprite(*top.item, m);
    const SDL_FRect d = Place({m.PixelX(top.item->cx) - q.dstW * 0.5f, m.PixelY(top.item->cy) - q.dstH * 0.5f, q.dstW, q.dstH});
    const bool over = d.x <= float(view.x) && d.y <= float(view.y) && d.x + d.w >= float(view.x + view.w) &&
                      d.y + d.h >= float(view.y + view.h);
    return over ? int(k) : -1;
}

// The ops under the veil `veil` are kept in a layer the size of the output, drawn again only
// where they changed (whole when the last frame drew no veil); the layer is copied and the
// veil drawn over it.
void Renderer::DrawUnderVeil(int veil, const CanvasMapping& m, const SDL_Rect& view, int outW, int outH, unsigned letterbox) {
    const Uint8 r = (letterbox >> 16) & 0xFF, g = (letterbox >> 8) & 0xFF, b = letterbox & 0xFF;
    if (under_ && (underW_ != outW || underH_ != outH)) DropUnder();
    if (!under_) {
        // In the output's own format, so that copying it out is a plain copy of rows, not a
        // conversion of every pixel (a window's surface has no alpha).
        const SDL_Surface* out = Output();
        const Uint32 format = out && out->format ? out->format->format : Uint32(SDL_PIXELFORMAT_ARGB8888);
        under_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, outW, outH);
        underW_ = outW;
        underH_ = outH;
        underFrame_ = 0;
        if (under_) stats_.textureBytes += size_t(outW) * outH * 4;
    }
    if (under_) {
        bool whole = underFrame_ + 1 != frame_;
        Repaint plan;
        if (!whole) {
            underLast_.assign(lastBlits_.begin(), lastBlits_.begin() + veil);
            underNow_.assign(blits_.begin(), blits_.begin() + veil);
            plan = PlanRepaint(underLast_, underNow_, outW, outH);
            whole = plan.full;
        }
        SDL_SetRenderTarget(renderer_, under_);
        if (whole) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderSetClipRect(renderer_, &view);
            all_.resize(size_t(veil));
            for (size_t i = 0; i < all_.size(); ++i) all_[i] = int(i);
            const int from = TopCover(all_, m, view);
            stats_.hiddenSkipped += from;
            for (size_t i = size_t(from); i < size_t(veil); ++i) DrawOp(ops_[i], m);
        } else {
            DrawRects(plan, m, view, outW, outH, letterbox);
        }
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderSetClipRect(renderer_, &view);
    if (under_) {
        SDL_SetTextureBlendMode(under_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, under_, &view, &view);
        underFrame_ = frame_;
        ++stats_.veiledFrames;
    } else {
        for (size_t i = 0; i < size_t(veil); ++i) DrawOp(ops_[i], m);
    }
    DrawOp(ops_[size_t(veil)], m);
}

// Draws `plan`'s rectangles of the current target again, each from the letterbox up; the
// pixels drawn.
double Renderer::DrawRects(const Repaint& plan, const CanvasMapping& m, const SDL_Rect& view, int outW, int outH,
                           unsigned letterbox) {
    double area = 0;
    for (const PixelRect& pr : plan.rects) {
        const SDL_Rect r{pr.x0, pr.y0, pr.x1 - pr.x0, pr.y1 - pr.y0};
        area += double(r.w) * r.h;
        // The clear ignores clipping: fill the rectangle instead, then draw what touches it.
        SDL_RenderSetClipRect(renderer_, &r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, (letterbox >> 16) & 0xFF, (letterbox >> 8) & 0xFF, letterbox & 0xFF, 255);
        SDL_RenderFillRect(renderer_, &r);
        SDL_Rect clip;
        if (!SDL_IntersectRect(&r, &view, &clip)) continue;
        SDL_RenderSetClipRect(renderer_, &clip);
        touching_.clear();
        for (int i : plan.blits)
            if (BlitBounds(blits_[size_t(i)].blit, outW, outH).Overlaps(pr)) touching_.push_back(i);
        const int from = TopCover(touching_, m, clip);
        stats_.hiddenSkipped += from;
        for (size_t k = size_t(from); k < touching_.size(); ++k) DrawOp(ops_[size_t(touching_[k])], m);
    }
    return area;
}

void Renderer::DropUnder() {
    if (!under_) return;
    SDL_DestroyTexture(under_);
    stats_.textureBytes -= size_t(underW_) * underH_ * 4;
    paintedBytes_ += size_t(underW_) * underH_ * 4;  // freed, worth handing back once still
    under_ = nullptr;
}

bool Renderer::Draw(const eng::DrawList& list, int outW, int outH) {
    ++frame_;
    if (const SDL_Surface* out = Output(); out && out->format && out->format->format == SDL_PIXELFORMAT_RGB888)
        opaqueFormat_ = SDL_PIXELFORMAT_RGB888;
    now_ = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    const CanvasMapping m = FitCanvas(list.canvasW, list.canvasH, outW, outH);
    motion_.Next(list);
    // Text is rendered on this thread while the pool paints sprites, when there are any.
    auto texts = [&] {
        for (const auto& item : list.items) {
            if (item.kind != eng::DrawItem::Kind::Text || item.text.empty() || item.color.a <= 0.0f) continue;
            if (const int px = int(std::lround(item.fontSize * m.scale)); px >= 1) TextTexture(item, px, motion_.Moving(item));
        }
    };
    PaintMissing(list, m, texts);
    ops_.clear();
    blits_.clear();
    for (const auto& item : list.items) {
        Op op;
        TintedBlit b;
        if (!Describe(item, m, op, b)) continue;
        ops_.push_back(op);
        blits_.push_back(b);
    }
    const unsigned letterbox = LetterboxRgb(list);
    // Only the software renderer's target keeps its pixels from one frame to the next.
    if (!snap_ || outW != lastW_ || outH != lastH_ || letterbox != lastLetterbox_) lastBlits_.clear();
    const Repaint plan = PlanRepaint(lastBlits_, blits_, outW, outH);
    const SDL_Rect view{m.viewX, m.viewY, m.viewW, m.viewH};
    SDL_SetRenderDrawColor(renderer_, (letterbox >> 16) & 0xFF, (letterbox >> 8) & 0xFF, letterbox & 0xFF, 255);
    const int veil = plan.full ? VeilOverStill(m, view) : -1;
    if (veil < 0) DropUnder();
    if (veil >= 0) {
        DrawUnderVeil(veil, m, view, outW, outH, letterbox);
        ++stats_.fullFrames;
        stats_.lastShare = 1;
    } else if (plan.full) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderClear(renderer_);
        SDL_RenderSetClipRect(renderer_, &view);
        all_.resize(ops_.size());
        for (size_t i = 0; i < all_.size(); ++i) all_[i] = int(i);
        const int from = TopCover(all_, m, view);
        stats_.hiddenSkipped += from;
        for (size_t i = size_t(from); i < ops_.size(); ++i) DrawOp(ops_[i], m);
        ++stats_.fullFrames;
        stats_.lastShare = 1;
    } else {
        const double area = DrawRects(plan, m, view, outW, outH, letterbox);
        if (!plan.rects.empty()) ++stats_.partFrames;
        stats_.lastShare = area / (double(std::max(outW, 1)) * std::max(outH, 1));
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    changedWhole_ = plan.full;
    changed_ = plan.rects;
    lastBlits_.swap(blits_);
    lastW_ = outW;
    lastH_ = outH;
    lastLetterbox_ = letterbox;
    const size_t budget = TextureBudgetFor(outW, outH, options_.textureBudgetBytes);
    turnedBudget_ = budget / 2;
    Evict(budget);
    if (!toStore_.empty() && cache_ && !cacheWriter_.joinable()) {
        // Written beside the frames that follow, never in the way of this one.
        cacheWriter_ = std::jthread([cache = cache_.get(), pictures = std::move(toStore_)] {
            for (const auto& [key, pixels] : pictures) cache->Store(key, pixels);
        });
    }
    toStore_.clear();
    return plan.full || !plan.rects.empty();
}

// ---- screenshot -------------------------------------------------------------------------------

bool SaveScreenshot(const eng::DrawList& list, int w, int h, const std::string& path, std::string* error) {
    Screenshotter shot;
    return shot.Save(list, w, h, path, error);
}

Screenshotter::Screenshotter() = default;

Screenshotter::~Screenshotter() { Release(); }

void Screenshotter::Release() {
    renderer_.reset();  // its textures go before the renderer that owns them
    if (sw_) SDL_DestroyRenderer(sw_);
    if (surface_) SDL_FreeSurface(surface_);
    sw_ = nullptr;
    surface_ = nullptr;
}

bool Screenshotter::Save(const eng::DrawList& list, int w, int h, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return fail("screenshot size out of range");
    if (!surface_ || surface_->w != w || surface_->h != h) {
        Release();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) return fail(std::string("cannot create surface: ") + SDL_GetError());
        sw_ = SDL_CreateSoftwareRenderer(surface_);
        if (!sw_) {
            const std::string why = SDL_GetError();
            Release();
            return fail("cannot create software renderer: " + why);
        }
        renderer_ = std::make_unique<Renderer>(sw_);
        renderer_->DrawsOn(surface_);
    }
    renderer_->Draw(list, w, h);
    SDL_RenderFlush(sw_);
    return WritePng(path, static_cast<const uint32_t*>(surface_->pixels), w, h, surface_->pitch, error);
}

}  // namespace app
