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
    if (base == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<MappedSamples> m(new MappedSamples());
    m->fd_ = fd;  // for Read
    m->offset_ = offset;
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

size_t MappedSamples::Read(size_t first, int16_t* out, size_t count) const {
#if !defined(__EMSCRIPTEN__)
    if (fd_ < 0 || first >= count_) return 0;
    count = std::min(count, count_ - first);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, reinterpret_cast<char*>(out + done), (count - done) * sizeof(int16_t),
                                    off_t(offset_ + (first + done) * sizeof(int16_t)));
        if (got <= 0) break;  // the file shrank or failed: the caller plays silence
        done += size_t(got) / sizeof(int16_t);
        if (size_t(got) % sizeof(int16_t)) break;
    }
    return done;
#else
    (void)first, (void)out, (void)count;
    return 0;
#endif
}

MappedSamples::~MappedSamples() {
#if !defined(__EMSCRIPTEN__)
    if (base_) ::munmap(base_, length_);
    if (fd_ >= 0) ::close(fd_);
#endif
}

}  // namespace eng
