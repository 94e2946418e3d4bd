// Threads that paint a frame's missing textures side by side. They live as long as the pool,
// so each keeps its scratch buffers and its allocator arena from one frame to the next
// instead of a fresh thread (and fresh pages) per frame.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace app {

class PaintPool {
public:
    // Up to `threads` painters in all, the caller's thread included.
    explicit PaintPool(unsigned threads);
    ~PaintPool();
    PaintPool(const PaintPool&) = delete;
    PaintPool& operator=(const PaintPool&) = delete;

    // Runs job(0) .. job(count - 1), on the pool and the calling thread; returns when all
    // have run. The calling thread first runs `meanwhile` (when given) while the pool starts
    // on the jobs. Not reentrant.
    void Run(size_t count, const std::function<void(size_t)>& job, const std::function<void()>& meanwhile = {});

private:
    void Work();
    void Drain(std::unique_lock<std::mutex>& lock);

    unsigned threads_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(size_t)>* job_ = nullptr;
    size_t count_ = 0, next_ = 0, running_ = 0;
    uint64_t round_ = 0;
    bool stop_ = false;
};

}  // namespace app
