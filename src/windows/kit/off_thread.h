#pragma once

#include <exception>
#include <optional>
#include <thread>
#include <utility>

#include <QEventLoop>
#include <QMetaObject>

namespace ferolin {

// Runs work() on a worker thread while the window's event loop goes on, so that the windows keep
// painting; what the user types or clicks waits until it is done. Returns work()'s result or rethrows its
// exception. For reading and writing files, whose time the window cannot bound.
template <typename Work>
auto RunOffThread(Work&& work) -> decltype(work()) {
    std::optional<decltype(work())> result;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

}  // namespace ferolin
