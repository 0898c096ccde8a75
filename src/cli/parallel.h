#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace ferolin::cli {

// The number of workers for `count` independent items: one per processor, none idle for lack of work.
[[nodiscard]] inline int WorkerCount(std::size_t count) {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp<std::size_t>(count / 16, 1, processors));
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
    } catch (...) {
    }
    run(0);
    for (auto& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace ferolin::cli
