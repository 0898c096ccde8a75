#include "core/worker_pool.h"

#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace ferolin {
namespace {

// Starts the first `allowed` threads asked for, then fails as std::thread does under a process limit.
struct LimitedStarter {
    int allowed;
    std::shared_ptr<std::atomic<int>> started = std::make_shared<std::atomic<int>>(0);
    std::thread operator()(std::function<void()> body) const {
        if (started->load() >= allowed) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "pthread_create");
        }
        ++*started;
        return std::thread(std::move(body));
    }
};

TEST(ParallelFor, ThreadsThatCannotStartLeaveTheWorkToThoseThatDid) {
    constexpr std::size_t kItems = 2000;
    for (const int allowed : {0, 1, 2}) {
        SCOPED_TRACE(allowed);
        std::vector<std::atomic<int>> calls(kItems);
        std::vector<std::atomic<int>> byWorker(8);
        const LimitedStarter start{allowed};
        ParallelFor(
            kItems, 8,
            [&](std::size_t i, int worker) {
                ++calls[i];
                ++byWorker[static_cast<std::size_t>(worker)];
            },
            start);
        for (std::size_t i = 0; i < kItems; ++i) ASSERT_EQ(calls[i].load(), 1) << "item " << i;
        EXPECT_EQ(start.started->load(), allowed);
        // Only the calling thread (worker 0) and those that started did any work.
        for (int w = allowed + 1; w < 8; ++w) EXPECT_EQ(byWorker[static_cast<std::size_t>(w)].load(), 0) << w;
    }
}

TEST(ParallelFor, AFailingItemIsRethrownAfterEveryStartedThreadStopped) {
    const LimitedStarter start{1};
    EXPECT_THROW(ParallelFor(
                     100, 4,
                     [](std::size_t i, int) {
                         if (i == 50) throw std::runtime_error("item");
                     },
                     start),
                 std::runtime_error);
}

// The pool runs batch after batch on the threads it could start, the calling thread always among them,
// and a failing item is rethrown by its batch without stopping the pool.
TEST(WorkerPool, RunsEveryBatchOnTheThreadsThatStarted) {
    for (const int allowed : {0, 1, 3}) {
        SCOPED_TRACE(allowed);
        const LimitedStarter start{allowed};
        WorkerPool pool(4, start);
        EXPECT_EQ(pool.size(), allowed + 1);
        for (const std::size_t items : {0u, 1u, 7u, 5000u}) {
            std::vector<std::atomic<int>> calls(items);
            std::atomic<int> badWorker{0};
            pool.run(items, [&](std::size_t i, int worker) {
                ++calls[i];
                if (worker < 0 || worker >= pool.size()) ++badWorker;
            });
            for (std::size_t i = 0; i < items; ++i) ASSERT_EQ(calls[i].load(), 1) << items << " items, item " << i;
            EXPECT_EQ(badWorker.load(), 0);
        }
        EXPECT_THROW(pool.run(100,
                              [](std::size_t i, int) {
                                  if (i == 50) throw std::runtime_error("item");
                              }),
                     std::runtime_error);
        std::atomic<int> after{0};
        pool.run(10, [&](std::size_t, int) { ++after; });
        EXPECT_EQ(after.load(), 10);
    }
}

}  // namespace
}  // namespace ferolin
