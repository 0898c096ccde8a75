#pragma once

#include <cstddef>

namespace ferolin {

// How a computation that fills blocks of many megabytes (an alignment of a million elements) lets the
// program prepare them before they are touched, e.g. ask the system for large pages, so that filling
// them costs a few page faults instead of tens of thousands. The program installs it once at its start;
// until then nothing is done. The advice never changes a result.
using LargeBlockAdvice = void (*)(const void* data, std::size_t bytes) noexcept;

void InstallLargeBlockAdvice(LargeBlockAdvice advice) noexcept;

// Passes a block that nothing has touched yet to the installed advice, if any.
void AdviseLargeBlock(const void* data, std::size_t bytes) noexcept;

}  // namespace ferolin
