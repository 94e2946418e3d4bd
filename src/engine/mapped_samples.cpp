#include "engine/audio.h"

#include <algorithm>
#include <cstdint>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace eng {

std::shared_ptr<const MappedSamples> MappedSamples::Open(const std::string& path, size_t offset, size_t count) {
#if defined(__EMSCRIPTEN__)
    // The page's files are memory already: a mapping would only be a second copy.
    (void)path, (void)offset, (void)count;
    return nullptr;
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    const size_t need = offset + count * sizeof(int16_t);
    void* base = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && size_t(st.st_size) >= need && need > 0)
        base = ::mmap(nullptr, need, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);  // the mapping keeps the file
    if (base == MAP_FAILED) return nullptr;
    std::shared_ptr<MappedSamples> m(new MappedSamples());
    m->base_ = base;
    m->length_ = need;
    m->data_ = reinterpret_cast<const int16_t*>(static_cast<const char*>(base) + offset);
    m->count_ = count;
    return m;
#endif
}

void MappedSamples::Release() const {
#if !defined(__EMSCRIPTEN__)
    // Read-only and never written, so every page is the file's own: nothing is lost.
    if (base_) ::madvise(base_, length_, MADV_DONTNEED);
#endif
}

void MappedSamples::Release(size_t first, size_t count) const {
#if !defined(__EMSCRIPTEN__)
    if (!base_ || first >= count_) return;
    count = std::min(count, count_ - first);
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data_ + first) + page - 1) / page * page;
    const uintptr_t to = reinterpret_cast<uintptr_t>(data_ + first + count) / page * page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)first, (void)count;
#endif
}

MappedSamples::~MappedSamples() {
#if !defined(__EMSCRIPTEN__)
    if (base_) ::munmap(base_, length_);
#endif
}

}  // namespace eng
