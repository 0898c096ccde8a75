#pragma once

#include <stdexcept>

namespace ferolin {

// Input the tool cannot compute with: a malformed table file, a table without elements. what() is
// the message for standard error, naming the file and line; the tool then exits with status 1.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ferolin
