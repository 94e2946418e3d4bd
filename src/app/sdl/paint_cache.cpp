/*
 * Keeps painted pictures as raw pixel files in a folder named after the program's build and its
 * font files. The constructor works out that folder's path without creating anything. Load reads
 * an entry from it; an object's first Store clears out other folders and makes this one before
 * writing. An empty path turns both into no-ops. An entry is three words (mark, width, height),
 * then the pixels, in the machine's own byte order.
 */
#include "app/sdl/paint_cache.h"

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "app/paint/painter.h"

namespace app {

namespace {

constexpr uint32_t kMagic = 0x58504652;  // "RFPX"
// Measured once per PaintCache, at its first Store, so the folder can grow past these 25,165,824
// bytes during a run.
constexpr uintmax_t kMaxBytes = uintmax_t(24) << 20;

// The linker's build id of this program: it changes with any change to the painter.
std::string BuildId() {
    std::string id;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            auto& s = *static_cast<std::string*>(out);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_NOTE) continue;
                auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
                const uint8_t* end = p + ph.p_memsz;
                while (p + sizeof(ElfW(Nhdr)) <= end) {
                    const auto* n = reinterpret_cast<const ElfW(Nhdr)*>(p);
                    const uint8_t* name = p + sizeof(ElfW(Nhdr));
                    // Name and descriptor are each padded to 4 bytes: a 5-byte name takes (5 + 3)
                    // & ~3 = 8. Stepping by the bare size would misread what follows.
                    const uint8_t* desc = name + ((n->n_namesz + 3) & ~3u);
                    if (n->n_type == NT_GNU_BUILD_ID && n->n_namesz == 4 && std::string_view(reinterpret_cast<const char*>(name), 3) == "GNU") {
                        static const char* hex = "0123456789abcdef";
                        for (uint32_t k = 0; k < n->n_descsz; ++k) {
                            s += hex[desc[k] >> 4];
                            s += hex[desc[k] & 15];
                        }
                        return 1;
                    }
                    p = desc + ((n->n_descsz + 3) & ~3u);
                }
            }
            return 1;  // the program is listed first: nothing further is ours
        },
        &id);
    return id;
}

// Which build and which font files the pictures were painted with.
std::string Version() {
    std::string id = BuildId();
    if (id.empty()) return {};  // no way to tell builds apart: keep nothing
    uint64_t h = 1469598103934665603ull;
    for (FontFace f : {FontFace::Sans, FontFace::SansBold, FontFace::Serif, FontFace::SerifBold, FontFace::Mono,
                       FontFace::MonoBold}) {
        struct stat st {};
        const std::string path = FontPath(f);
        // The braced list is evaluated left to right, so stat fills st before st_mtime is read. A
        // missing font leaves zeros, and installing it later changes the hash.
        const uint64_t parts[] = {uint64_t(stat(path.c_str(), &st) == 0 ? st.st_size : 0), uint64_t(st.st_mtime)};
        for (uint64_t v : parts) h = (h ^ v) * 1099511628211ull;
    }
    char fonts[17];
    std::snprintf(fonts, sizeof fonts, "%016llx", static_cast<unsigned long long>(h));
    return id.substr(0, 24) + "-" + fonts;
}

}  // namespace

PaintCache::PaintCache(const std::string& dir) : root_(dir) {
    if (dir.empty()) return;
    const std::string v = Version();
    if (!v.empty()) dir_ = dir + "/" + v;
}

std::string PaintCache::Key(const std::string& name, int w, int h, float ppu) {
    std::string key;
    for (char c : name) key += (c == '/' || c == '.' || c == '\\') ? '_' : c;
    // "bg/3" at 640 x 360 and ppu 1.5 becomes "bg_3.640x360.1500", a single file name with no
    // subfolder.
    key += "." + std::to_string(w) + "x" + std::to_string(h) + "." + std::to_string(int(std::lround(ppu * 1000)));
    return key;
}

bool PaintCache::Load(const std::string& key, Pixels& out) const {
    if (dir_.empty()) return false;
    std::FILE* f = std::fopen((dir_ + "/" + key).c_str(), "rb");
    if (!f) return false;
    uint32_t head[3] = {};
    // The sizes are bounded before they decide how much memory the picture takes.
    bool ok = std::fread(head, sizeof head, 1, f) == 1 && head[0] == kMagic && head[1] > 0 && head[2] > 0 &&
              head[1] <= 8192 && head[2] <= 8192;
    if (ok) {
        Pixels p{static_cast<int>(head[1]), static_cast<int>(head[2])};
        // A file cut short or with bytes left over is refused, and `out` keeps its old value.
        ok = std::fread(p.argb.data(), sizeof(uint32_t), p.argb.size(), f) == p.argb.size() && std::fgetc(f) == EOF;
        if (ok) out = std::move(p);
    }
    std::fclose(f);
    return ok;
}

void PaintCache::Store(const std::string& key, const Pixels& p) const {
    if (dir_.empty() || p.Empty()) return;
    // Threads arriving meanwhile wait here, so none writes into a folder that is being removed.
    std::call_once(tidy_, [this] {
        // Pictures of other builds are of no use any more; this build's are started afresh
        // once they pass kMaxBytes (first frames at many window sizes).
        std::error_code ec;
        // Whatever else lies in root_ is deleted, so that folder must belong to the cache alone.
        for (const auto& e : std::filesystem::directory_iterator(root_, ec))
            if (e.path().filename() != std::filesystem::path(dir_).filename()) std::filesystem::remove_all(e.path(), ec);
        uintmax_t bytes = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) bytes += e.file_size(ec);
        if (bytes > kMaxBytes) std::filesystem::remove_all(dir_, ec);
        // Comes last because remove_all takes dir_ itself away too.
        std::filesystem::create_directories(dir_, ec);
    });
    // The temporary file sits in the same folder so that rename can replace the entry in one step;
    // the process id keeps two running copies of the program apart.
    const std::string path = dir_ + "/" + key, tmp = path + ".tmp." + std::to_string(::getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return;
    const uint32_t head[3] = {kMagic, uint32_t(p.w), uint32_t(p.h)};
    bool ok = std::fwrite(head, sizeof head, 1, f) == 1 &&
              std::fwrite(p.argb.data(), sizeof(uint32_t), p.argb.size(), f) == p.argb.size();
    // fclose stands first so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) std::remove(tmp.c_str());
}

}  // namespace app
