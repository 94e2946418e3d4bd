// Sections: canvas mapping | texture cache | sprites | text | frame | screenshot.
#include "app/sdl/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace app {

namespace {

uint8_t To8(float v) { return uint8_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255)); }

}  // namespace

// ---- texture cache ------------------------------------------------------------------------

Renderer::Renderer(SDL_Renderer* renderer) : Renderer(renderer, Options{}) {}

Renderer::Renderer(SDL_Renderer* renderer, Options options) : renderer_(renderer), options_(options) {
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

void Renderer::DropCaches() {
    for (auto& [key, list] : entries_)
        for (auto& e : list) SDL_DestroyTexture(e->tex);
    entries_.clear();
    lru_.clear();
    stats_.textureBytes = 0;
    stats_.cachedTextures = 0;
}

Renderer::Entry* Renderer::Insert(std::unique_ptr<Entry> e) {
    e->lastFrame = frame_;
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
    lru_.splice(lru_.begin(), lru_, e->lru);
}

void Renderer::Destroy(Entry* e) {
    SDL_DestroyTexture(e->tex);
    stats_.textureBytes -= size_t(e->w) * e->h * 4;
    lru_.erase(e->lru);
    auto it = entries_.find(e->key);
    auto& list = it->second;
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == e; }));
    if (list.empty()) entries_.erase(it);
    stats_.cachedTextures = int(lru_.size());
}

void Renderer::Evict() {
    // Never evict what this frame drew: it would only be painted again next frame.
    while (stats_.textureBytes > options_.textureBudgetBytes && !lru_.empty() && lru_.back()->lastFrame != frame_)
        Destroy(lru_.back());
}

Renderer::Entry* Renderer::FindSprite(const std::string& name, const SpriteRequest& r) {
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
    if (best) Touch(best);
    return best;
}

Renderer::Entry* Renderer::AddSprite(const std::string& name, const SpriteRequest& r, const Pixels& painted) {
    if (painted.Empty()) return nullptr;
    const uint64_t t0 = SDL_GetPerformanceCounter();
    SDL_Texture* tex = nullptr;
    // A surface over the painted pixels (no copy) keeps the upload what it always was.
    if (SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(painted.argb.data()), painted.w,
                                                               painted.h, 32, painted.w * 4, SDL_PIXELFORMAT_ARGB8888)) {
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
    e->tex = tex;
    return Insert(std::move(e));
}

// Paints every texture this frame lacks before drawing, spread over worker threads: a
// first frame of a table is dozens of cards, each independent of the others.
void Renderer::PaintMissing(const eng::DrawList& list, const CanvasMapping& m) {
    struct Job {
        const std::string* name;
        SpriteRequest req;
        Pixels painted;
    };
    std::vector<Job> jobs;
    for (const auto& item : list.items) {
        if (item.kind != eng::DrawItem::Kind::Sprite) continue;
        const SpriteRequest r = RequestSprite(item, m);
        if (!r.visible || FindSprite(item.sprite, r)) continue;
        const int bw = TextureBucket(r.texW), bh = TextureBucket(r.texH);
        const bool queued = std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) {
            return *j.name == item.sprite && TextureBucket(j.req.texW) == bw && TextureBucket(j.req.texH) == bh &&
                   (!r.sliced || std::fabs(j.req.ppu - r.ppu) <= r.ppu * kTextureReuse);
        });
        if (!queued) jobs.push_back({&item.sprite, r});
    }
    if (jobs.empty()) return;
    const uint64_t t0 = SDL_GetPerformanceCounter();
    auto paint = [&](Job& j) {
        j.painted = painter_.Paint(*j.name, TextureBucket(j.req.texW), TextureBucket(j.req.texH), j.req.sliced ? j.req.ppu : 0);
    };
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::min<size_t>({jobs.size(), size_t(hw), 8});
    if (workers <= 1) {
        for (Job& j : jobs) paint(j);
    } else {
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i = next++; i < jobs.size(); i = next++) paint(jobs[i]);
        };
        std::vector<std::thread> pool;
        for (size_t i = 1; i < workers; ++i) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
    }
    stats_.paintSeconds += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
    // Textures belong to the renderer's thread: created here, in order.
    for (Job& j : jobs) AddSprite(*j.name, j.req, j.painted);
}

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

}  // namespace

void Renderer::DrawSprite(const eng::DrawItem& item, const CanvasMapping& m) {
    const SpriteRequest r = RequestSprite(item, m);
    if (!r.visible) return;
    Entry* e = FindSprite(item.sprite, r);
    if (!e) e = AddSprite(item.sprite, r, painter_.Paint(item.sprite, TextureBucket(r.texW), TextureBucket(r.texH), r.sliced ? r.ppu : 0));
    if (!e) return;
    const float tw = r.dstW, th = r.dstH;
    const float cx = m.PixelX(item.cx), cy = m.PixelY(item.cy);
    const SDL_FRect dst = Place({cx - tw * 0.5f, cy - th * 0.5f, tw, th});
    // Counter-clockwise in a y-up canvas is counter-clockwise on screen too, which in
    // SDL's y-down, clockwise-positive angle is negative.
    const double angle = -double(item.rotation);
    int flip = SDL_FLIP_NONE;
    if (item.w < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (item.h < 0) flip |= SDL_FLIP_VERTICAL;
    const SDL_Color col{To8(item.color.r), To8(item.color.g), To8(item.color.b), To8(item.color.a)};
    const float f = std::clamp(item.fillAmount, 0.0f, 1.0f);
    if (item.fill == eng::FillMethod::Radial && f < 1.0f) {
        DrawRadial(renderer_, e->tex, dst, float(angle), f, col);
        return;
    }
    SDL_SetTextureColorMod(e->tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(e->tex, col.a);
    if (item.fill == eng::FillMethod::Horizontal && f < 1.0f) {
        const int sw = std::max(1, int(std::lround(e->w * f)));
        const SDL_Rect src{0, 0, sw, e->h};
        const SDL_FRect d{dst.x, dst.y, dst.w * float(sw) / float(e->w), dst.h};
        const SDL_FPoint centre{dst.w * 0.5f, dst.h * 0.5f};
        SDL_RenderCopyExF(renderer_, e->tex, &src, &d, angle, &centre, SDL_RendererFlip(flip));
    } else if (item.fill == eng::FillMethod::Vertical && f < 1.0f) {
        const int sh = std::max(1, int(std::lround(e->h * f)));
        const SDL_Rect src{0, e->h - sh, e->w, sh};
        const float dh = dst.h * float(sh) / float(e->h);
        const SDL_FRect d{dst.x, dst.y + dst.h - dh, dst.w, dh};
        const SDL_FPoint centre{dst.w * 0.5f, dst.h * 0.5f - (dst.h - dh)};
        SDL_RenderCopyExF(renderer_, e->tex, &src, &d, angle, &centre, SDL_RendererFlip(flip));
    } else {
        SDL_RenderCopyExF(renderer_, e->tex, nullptr, &dst, angle, nullptr, SDL_RendererFlip(flip));
    }
}

// ---- text -------------------------------------------------------------------------------------

Renderer::Entry* Renderer::TextTexture(const eng::DrawItem& item, int pixelSize) {
    std::string key = "\x01";  // cannot clash with a sprite name
    key += item.bold ? 'B' : 'R';
    key += std::to_string(pixelSize);
    key += char('0' + int(item.align));
    key += '|';
    key += item.text;
    if (auto it = entries_.find(key); it != entries_.end() && !it->second.empty()) {
        Touch(it->second.front().get());
        return it->second.front().get();
    }
    TTF_Font* font = fonts_.Get(item.bold ? FontFace::SansBold : FontFace::Sans, pixelSize);
    if (!font) return nullptr;
    const uint64_t t0 = SDL_GetPerformanceCounter();
    std::vector<SDL_Surface*> lines;
    int maxW = 1;
    size_t start = 0;
    while (true) {
        const size_t nl = item.text.find('\n', start);
        const std::string line = item.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) maxW = std::max(maxW, s->w);
        lines.push_back(s);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    const int skip = TTF_FontLineSkip(font), height = TTF_FontHeight(font);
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
    if (!out) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, out);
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
    e->w = w;
    e->h = h;
    e->tex = tex;
    return Insert(std::move(e));
}

void Renderer::DrawText(const eng::DrawItem& item, const CanvasMapping& m) {
    if (item.text.empty() || item.color.a <= 0.0f) return;
    const int px = int(std::lround(item.fontSize * m.scale));
    if (px < 1) return;
    Entry* e = TextTexture(item, px);
    if (!e) return;
    const float rectW = std::fabs(item.w) * m.scale;
    // Text wider than its box shrinks to fit rather than spilling over its neighbours.
    const float k = (rectW > 0 && e->w > rectW) ? rectW / float(e->w) : 1.0f;
    const float dw = e->w * k, dh = e->h * k;
    const float cx = m.PixelX(item.cx), cy = m.PixelY(item.cy);
    float x = cx - dw * 0.5f;
    if (item.align == eng::TextAlign::Left) x = cx - rectW * 0.5f;
    else if (item.align == eng::TextAlign::Right) x = cx + rectW * 0.5f - dw;
    const float y = cy - dh * 0.5f;
    const double angle = -double(item.rotation);
    const SDL_FPoint centre{cx - x, cy - y};
    const uint8_t alpha = To8(item.color.a);
    if (item.shadow) {
        // 2 units straight down, turned with the text.
        const float d = 2.0f * m.scale, a = float(angle * M_PI / 180.0);
        const SDL_FRect sd = Place({x - d * std::sin(a), y + d * std::cos(a), dw, dh});
        SDL_SetTextureColorMod(e->tex, 0, 0, 0);
        SDL_SetTextureAlphaMod(e->tex, To8(0.35f * item.color.a));
        SDL_RenderCopyExF(renderer_, e->tex, nullptr, &sd, angle, &centre, SDL_FLIP_NONE);
    }
    SDL_SetTextureColorMod(e->tex, To8(item.color.r), To8(item.color.g), To8(item.color.b));
    SDL_SetTextureAlphaMod(e->tex, alpha);
    const SDL_FRect dst = Place({x, y, dw, dh});
    SDL_RenderCopyExF(renderer_, e->tex, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);
}

// ---- frame ------------------------------------------------------------------------------------

void Renderer::Draw(const eng::DrawList& list, int outW, int outH) {
    ++frame_;
    const CanvasMapping m = FitCanvas(list.canvasW, list.canvasH, outW, outH);
    PaintMissing(list, m);
    const unsigned letterbox = LetterboxRgb(list);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, (letterbox >> 16) & 0xFF, (letterbox >> 8) & 0xFF, letterbox & 0xFF, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect clip{m.viewX, m.viewY, m.viewW, m.viewH};
    SDL_RenderSetClipRect(renderer_, &clip);
    for (const auto& item : list.items) {
        if (item.kind == eng::DrawItem::Kind::Sprite) DrawSprite(item, m);
        else DrawText(item, m);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    Evict();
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
    // IMG_Quit is not reference counted, so PNG support simply stays loaded.
    IMG_Init(IMG_INIT_PNG);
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
    }
    renderer_->Draw(list, w, h);
    SDL_RenderFlush(sw_);
    // Open the file ourselves: the image library leaks its converted copy when it can't.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    if (!file) return fail("cannot write " + path + ": " + SDL_GetError());
    // The image library ignores the close, where a full disk shows (buffered writes succeed).
    if (IMG_SavePNG_RW(surface_, file, 0) != 0) {
        const std::string why = IMG_GetError();
        SDL_RWclose(file);
        return fail("cannot write " + path + ": " + why);
    }
    if (SDL_RWclose(file) != 0) return fail("cannot write " + path + ": " + SDL_GetError());
    return true;
}

}  // namespace app
