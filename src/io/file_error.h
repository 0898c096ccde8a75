#pragma once

#include "core/errors.h"

namespace ferolin {

// A table file that cannot be read or written (TEMPORARY stand-in until the io work is merged).
class FileError : public Error {
public:
    using Error::Error;
};

}  // namespace ferolin
