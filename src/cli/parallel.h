#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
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
template <typename Work>
void ParallelFor(std::size_t count, int workers, Work&& work) {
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
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) threads.emplace_back(run, w);
    run(0);
    for (auto& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace ferolin::cli
