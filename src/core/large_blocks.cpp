/*
 * Keeps one process-wide advice function in an atomic pointer; installing replaces it, and
 * advising calls it only when one is set.
 */
#include "core/large_blocks.h"

#include <atomic>

namespace ferolin {
namespace {

std::atomic<LargeBlockAdvice> installed{nullptr};

}  // namespace

void InstallLargeBlockAdvice(LargeBlockAdvice advice) noexcept { installed.store(advice); }

void AdviseLargeBlock(const void* data, std::size_t bytes) noexcept {
    if (const LargeBlockAdvice advice = installed.load()) advice(data, bytes);
}

}  // namespace ferolin
