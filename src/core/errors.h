#pragma once

#include <stdexcept>
#include <string>

namespace ferolin {

// Base of every failure the core reports by throwing. what() is the text shown to the user
// when no handler catches it (UTF-8).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not a number in the program's number syntax.
class ConversionError : public Error {
public:
    explicit ConversionError(const std::string& text);
    // The text that failed to convert.
    [[nodiscard]] const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

// Division by zero, or a result that is not a finite number. Never let an infinity or NaN run on.
class ArithmeticError : public Error {
public:
    using Error::Error;
};

}  // namespace ferolin
