#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ferolin {

// The bytes of a file, read whole. A file larger than `maxBytes` is refused before it is read, with
// `tooLarge` as the reason ("文件太大（超过64 MB），不是表格文件"). Throws FileError naming the file.
[[nodiscard]] std::string ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::string_view tooLarge);

// Asks the system for large pages under a block of memory that nothing has touched yet, so that filling
// a block of many megabytes costs a few page faults instead of thousands. Only advice: nothing changes
// where the system does not take it, and a block under a few large pages is left alone.
void AdviseLargePages(const void* data, std::size_t bytes) noexcept;

}  // namespace ferolin
