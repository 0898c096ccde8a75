#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

namespace ferolin {

// How the window's events go on while work runs off its thread.
struct OffThreadOptions {
    // False: what the user types or clicks waits until the work is done (the window still paints). True:
    // it is handled meanwhile, for a window that leaves only its 取消 enabled.
    bool userInput = false;
    // Called on the window's thread every `tickMilliseconds` while the work runs (a progress bar).
    std::function<void()> tick;
    int tickMilliseconds = 100;
};

// Runs work() on a worker thread while the window's event loop goes on, so that the windows keep
// painting. Returns work()'s result or rethrows its exception (work() may return nothing). For reading and
// writing files, whose time the window cannot bound, and for long computations with a progress bar.
template <typename Work>
auto RunOffThread(Work&& work, const OffThreadOptions& options = {}) -> decltype(work()) {
    using Result = decltype(work());
    constexpr bool kVoid = std::is_void_v<Result>;
    std::optional<std::conditional_t<kVoid, bool, Result>> result;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            if constexpr (kVoid) {
                work();
                result.emplace(true);
            } else {
                result.emplace(work());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer ticks;
    if (options.tick) {
        QObject::connect(&ticks, &QTimer::timeout, &loop, options.tick);
        ticks.start(options.tickMilliseconds);
    }
    loop.exec(options.userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    worker.join();
    ticks.stop();
    if (failure) std::rethrow_exception(failure);
    if constexpr (!kVoid) return std::move(*result);
}

}  // namespace ferolin
