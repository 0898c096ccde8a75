#pragma once

#include <exception>
#include <new>

#include <QString>

namespace ferolin {

// What the user reads when memory ran out, wherever it happened.
inline QString OutOfMemoryText() {
    return QStringLiteral("内存不足，操作未能完成（请减少一次处理的数据，或关闭其他程序后再试）");
}

// What a failure says to the user: its own message, or OutOfMemoryText() for a failed allocation, whose
// what() is only the name of a C++ type ("std::bad_alloc").
inline QString FailureText(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return OutOfMemoryText();
    return QString::fromUtf8(failure.what());
}

}  // namespace ferolin
