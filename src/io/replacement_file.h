#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ferolin {

// A new file that takes the place of `target` only when it is complete: it is created as a temporary
// file beside the target (same folder, so the final rename cannot cross file systems) and renamed over
// the target by commit(). Until then, and when anything fails, the target is left as it was; the
// temporary file is removed unless committed, also when the process is ended by SIGTERM or SIGINT
// (a handler for those is installed with the first save; SIGKILL cannot be caught). The temporary file
// has a short name of its own (".ferolin-PID-N.tmp"), so any target name the folder can hold can be
// saved. A symbolic link as target is followed to the file it names, which is written (created when
// the link dangles); the link itself is never replaced. A replaced file keeps its permissions.
// A target that exists and is not a regular file (a FIFO, a device, a socket) is never replaced: it is
// opened and written as a shell's redirection would; write() sends the bytes straight into it, and
// what writers put into temporaryPath() (then a file in the system's temporary folder) follows at
// commit().
class ReplacementFile {
public:
    // Creates the temporary file. Throws FileError (naming `target`) when it cannot be created, when
    // the target is a folder, a loop of links, or a file that may not be written (read-only).
    explicit ReplacementFile(const std::filesystem::path& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The temporary file, for writers that open files by name.
    [[nodiscard]] const std::filesystem::path& temporaryPath() const noexcept { return temporary_; }

    // Appends bytes to the temporary file. Throws FileError.
    void write(std::string_view bytes);

    // Flushes the temporary file to the disk and renames it over the target. Throws FileError.
    void commit();

private:
    void commitThrough();

    std::string name_;  // the target as the user gave it, quoted for messages
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    int through_ = -1;  // the target itself when it is written into rather than replaced
    int slot_ = -1;     // where the signal handler finds the temporary file
    bool committed_ = false;
};

}  // namespace ferolin
