#pragma once

#include <stdexcept>

namespace ferolin::cli {

// A command line the tool cannot run: an unknown option, a missing value, a wrong count of arguments.
// what() is the message for standard error; the tool then exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ferolin::cli
