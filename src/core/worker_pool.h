#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ferolin {

// The processors this process may run on: those of its affinity mask (taskset, a container's cpuset),
// which can be fewer than the machine has.
[[nodiscard]] inline int ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The number of workers for `count` independent items: one per processor, none idle for lack of work.
[[nodiscard]] inline int WorkerCount(std::size_t count) {
    return static_cast<int>(std::clamp<std::size_t>(count / 16, 1, static_cast<std::size_t>(ProcessorCount())));
}

// Calls work(item, worker) for every item from 0 to count - 1 on `workers` threads (worker from 0 to
// workers - 1, so each may keep its own scratch state). Items are handed out one at a time, so slow and
// fast items balance. The first exception thrown by any call is rethrown after all workers stopped.
// Threads are started by start(body) (std::thread by default); when one cannot be started, the items go
// to the workers already running, at least the calling thread.
inline std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

template <typename Work, typename Start = std::thread (*)(std::function<void()>)>
void ParallelFor(std::size_t count, int workers, Work&& work, const Start& start = &StartThread) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    auto run = [&](int worker) {
        for (std::size_t i = next++; i < count && !failed; i = next++) {
            try {
                work(i, worker);
            } catch (...) {
                if (!failed.exchange(true)) failure = std::current_exception();
            }
        }
    };
    // A thread that cannot be started (a process limit, no memory) is done without: the work goes to
    // the threads that did start and to the calling thread, which always runs. Room for every thread is
    // made first, so a started thread is never dropped unjoined.
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<std::size_t>(std::max(workers - 1, 0)));
        for (int w = 1; w < workers; ++w) threads.push_back(start([&run, w] { run(w); }));
    } catch (...) {}
    run(0);
    for (auto& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}

// Threads started once and given one batch of items after another, for work cut into many short
// batches (a block of input lines), where starting threads for each would cost more than the work.
// The calling thread is always worker 0. Threads that cannot be started are done without.
class WorkerPool {
public:
    using Work = std::function<void(std::size_t item, int worker)>;

    template <typename Start = std::thread (*)(std::function<void()>)>
    explicit WorkerPool(int workers, const Start& start = &StartThread) {
        try {
            threads_.reserve(static_cast<std::size_t>(std::max(workers - 1, 0)));
            for (int w = 1; w < workers; ++w) threads_.push_back(start([this, w] { serve(w); }));
        } catch (...) {}
    }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    // The workers that run, the calling thread included.
    [[nodiscard]] int size() const { return static_cast<int>(threads_.size()) + 1; }

    // Calls work(item, worker) for every item from 0 to count - 1 and returns when all are done. Items
    // are handed out one at a time. The first exception thrown by a call is rethrown here, after every
    // worker left the batch; the items not yet begun are then skipped.
    void run(std::size_t count, const Work& work) {
        {
            const std::lock_guard lock(mutex_);
            work_ = &work;
            count_ = count;
            next_ = 0;
            failure_ = nullptr;
            failed_ = false;
            busy_ = static_cast<int>(threads_.size());
            ++batch_;
        }
        wake_.notify_all();
        take(0);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        work_ = nullptr;
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    void take(int worker) {
        for (std::size_t i = next_++; i < count_ && !failed_; i = next_++) {
            try {
                (*work_)(i, worker);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!failed_.exchange(true)) failure_ = std::current_exception();
            }
        }
    }

    void serve(int worker) {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
                if (stopping_) return;
                seen = batch_;
            }
            take(worker);
            {
                const std::lock_guard lock(mutex_);
                --busy_;
            }
            done_.notify_one();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const Work* work_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::exception_ptr failure_;
    int busy_ = 0;
    std::uint64_t batch_ = 0;
    bool stopping_ = false;
};

}  // namespace ferolin
