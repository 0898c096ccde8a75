#pragma once

#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include <QEventLoop>
#include <QMetaObject>

namespace ferolin {

// Runs work() on a worker thread while the window's event loop goes on, so that the windows keep
// painting; what the user types or clicks waits until it is done. Returns work()'s result or rethrows its
// exception (work() may return nothing). For reading and writing files, whose time the window cannot bound.
template <typename Work>
auto RunOffThread(Work&& work) -> decltype(work()) {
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
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
    if constexpr (!kVoid) return std::move(*result);
}

}  // namespace ferolin
