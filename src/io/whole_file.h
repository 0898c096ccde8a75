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

// The bytes of a file, mapped into memory where it is a regular file (nothing is copied, and the pages
// are the system's file cache), else read whole. Refused and failing as ReadWholeFile.
class WholeFileBytes {
public:
    WholeFileBytes(const std::filesystem::path& file, std::size_t maxBytes, std::string_view tooLarge);
    ~WholeFileBytes();
    WholeFileBytes(const WholeFileBytes&) = delete;
    WholeFileBytes& operator=(const WholeFileBytes&) = delete;

    [[nodiscard]] std::string_view bytes() const { return bytes_; }

private:
    void* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
    std::string read_;  // when not mapped
    std::string_view bytes_;
};

}  // namespace ferolin
