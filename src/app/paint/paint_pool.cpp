/*
 * Shares one round of numbered jobs between worker threads and the caller. Run publishes the round
 * under mutex_ and wakes the workers; they and the caller claim indices in Drain, which holds the
 * lock except while a job executes. Run returns once no index is left and none is running, so the
 * job reference stays valid throughout.
 */
#include "app/paint/paint_pool.h"

#include <algorithm>

namespace app {

PaintPool::PaintPool(unsigned threads) : threads_(std::max(1u, threads)) {}

PaintPool::~PaintPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

// Takes jobs of the current round until none is left; `lock` holds mutex_.
void PaintPool::Drain(std::unique_lock<std::mutex>& lock) {
    while (job_ && next_ < count_) {
        const size_t i = next_++;
        ++running_;
        const auto* job = job_;
        lock.unlock();
        (*job)(i);
        lock.lock();
        --running_;
    }
    if (next_ >= count_ && running_ == 0) done_.notify_all();
}

void PaintPool::Work() {
    std::unique_lock lock(mutex_);
    uint64_t seen = 0;
    while (true) {
        wake_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
        Drain(lock);
    }
}

void PaintPool::Run(size_t count, const std::function<void(size_t)>& job, const std::function<void()>& meanwhile) {
    if (count == 0) {
        if (meanwhile) meanwhile();
        return;
    }
    // The caller paints too: with 4 threads and 3 jobs that makes 2 helpers, or 3 when meanwhile
    // keeps the caller busy first.
    const size_t helpers = std::min<size_t>(threads_ - 1, meanwhile ? count : count - 1);
    std::unique_lock lock(mutex_);
    while (workers_.size() < helpers) workers_.emplace_back([this] { Work(); });
    job_ = &job;
    count_ = count;
    next_ = 0;
    ++round_;
    wake_.notify_all();
    if (meanwhile) {
        lock.unlock();
        meanwhile();
        lock.lock();
    }
    Drain(lock);
    done_.wait(lock, [&] { return next_ >= count_ && running_ == 0; });
    job_ = nullptr;
}

}  // namespace app
