#pragma once

#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include <QString>

#include "ui/dialogs.h"
#include "ui/failure_text.h"

class QWidget;

namespace ferolin {

// Runs one handler so that no exception ever reaches Qt: whatever the handler leaves uncaught goes to
// the application's default error report (the failure's own description), and the action ends there.
template <typename Handler>
void RunGuarded(Dialogs& dialogs, QWidget* parent, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::bad_alloc&) {
        try {
            dialogs.errorReport(parent, OutOfMemoryText());
        } catch (...) {}
    } catch (const std::exception& e) {
        try {
            dialogs.errorReport(parent, QString::fromUtf8(e.what()));
        } catch (...) {}
    } catch (...) {
        try {
            dialogs.errorReport(parent, QStringLiteral("发生未知错误"));
        } catch (...) {}
    }
}

// The handler as a callable to connect to a signal: every handler of every window is connected this way.
// Signal arguments are passed on when the handler takes them.
template <typename Handler>
[[nodiscard]] auto Guarded(Dialogs& dialogs, QWidget* parent, Handler handler) {
    return [&dialogs, parent, handler = std::move(handler)](auto&&... args) mutable {
        RunGuarded(dialogs, parent, [&] {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>) {
                handler(std::forward<decltype(args)>(args)...);
            } else {
                handler();
            }
        });
    };
}

}  // namespace ferolin
