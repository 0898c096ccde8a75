// Saves into targets that are not regular files: written through, never replaced.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "io/csv_file.h"
#include "io/file_error.h"
#include "io/replacement_file.h"
#include "io/xlsx_writer.h"
#include "support/temp_folder.h"

namespace ferolin {
namespace {

using test::TempFolder;

// A reader thread on a FIFO that collects everything written into it. The test holds a writing end of
// its own until finish(), so the reader sees the end only after the save has closed its end, and a save
// that never opens the FIFO cannot leave the reader waiting.
class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& fifo) {
        read_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        write_ = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ::fcntl(read_, F_SETFL, ::fcntl(read_, F_GETFL) & ~O_NONBLOCK);
        bytes_ = std::async(std::launch::async, [fd = read_] {
            std::string bytes;
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                bytes.append(buffer, static_cast<std::size_t>(n));
            }
            return bytes;
        });
    }
    ~FifoReader() {
        if (write_ >= 0) ::close(write_);
        if (bytes_.valid()) bytes_.wait();
        ::close(read_);
    }
    [[nodiscard]] bool opened() const { return read_ >= 0 && write_ >= 0; }
    std::string finish() {
        ::close(write_);
        write_ = -1;
        if (bytes_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "<still reading>";
        return bytes_.get();
    }

private:
    int read_ = -1;
    int write_ = -1;
    std::future<std::string> bytes_;
};

bool isFifo(const std::filesystem::path& path) {
    struct stat s {};
    return ::lstat(path.c_str(), &s) == 0 && S_ISFIFO(s.st_mode);
}

struct FifoSave {
    const char* what;
    std::function<void(const std::filesystem::path&)> save;
    std::function<bool(const std::string&)> received;
};

TEST(SaveTarget, AFifoGetsTheWholeContentAndStaysAFifoDirectlyAndThroughALink) {
    const FifoSave saves[] = {
        {"ReplacementFile",
         [](const std::filesystem::path& target) {
             ReplacementFile file(target);
             file.write("a,b\r\n");
             file.write("1,2\r\n");
             file.commit();
         },
         [](const std::string& bytes) { return bytes == "a,b\r\n1,2\r\n"; }},
        {"CSV",
         [](const std::filesystem::path& target) {
             WriteCsvFile(target, {{"x", "y"}, {"1", "2"}});
         },
         [](const std::string& bytes) { return bytes == "\xEF\xBB\xBFx,y\r\n1,2\r\n"; }},
        {"workbook (written by name, not seekable through a FIFO)",
         [](const std::filesystem::path& target) {
             WriteXlsxFile(target, {{XlsxCell::Plain("x")}, {XlsxCell::Typed("1.5")}}, "Sheet1");
         },
         [](const std::string& bytes) { return bytes.size() > 100 && bytes.compare(0, 2, "PK") == 0; }},
    };
    for (const auto& save : saves) {
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(save.what) + (throughLink ? " through a link" : ""));
            TempFolder folder;
            const auto fifo = folder / "fifo.csv";
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            auto target = fifo;
            if (throughLink) {
                target = folder / "link.csv";
                std::filesystem::create_symlink(fifo.filename(), target);
            }
            FifoReader reader(fifo);
            ASSERT_TRUE(reader.opened());
            ASSERT_NO_THROW(save.save(target));
            const std::string bytes = reader.finish();
            EXPECT_TRUE(save.received(bytes)) << bytes.size() << " bytes: " << bytes.substr(0, 40);
            EXPECT_TRUE(isFifo(fifo));
            if (throughLink) {
                EXPECT_TRUE(std::filesystem::is_symlink(target));
            }
            // Nothing was left beside it.
            int entries = 0;
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
            EXPECT_EQ(entries, throughLink ? 2 : 1);
        }
    }
}

// The null device the test writes into. As root a save that replaced device nodes would replace the
// system's /dev/null, so root gets a null device node of its own in the test's folder; anyone else
// cannot replace /dev/null and uses it.
std::filesystem::path nullDevice(const TempFolder& folder) {
    if (::geteuid() != 0) return "/dev/null";
    const auto node = folder / "null";
    if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return {};
    return node;
}

TEST(SaveTarget, ALinkToACharacterDeviceWritesIntoTheDeviceAndReplacesNeither) {
    TempFolder folder;
    const std::filesystem::path device = nullDevice(folder);
    ASSERT_FALSE(device.empty());
    struct stat before {};
    ASSERT_EQ(::stat(device.c_str(), &before), 0);
    ASSERT_TRUE(S_ISCHR(before.st_mode));
    const auto link = folder / "out.csv";
    std::filesystem::create_symlink(device, link);
    EXPECT_NO_THROW(WriteCsvFile(link, {{"x"}, {"1"}}));
    EXPECT_NO_THROW(WriteXlsxFile(link, {{XlsxCell::Plain("x")}}, "Sheet1"));
    try {
        ReplacementFile direct(device);  // also when named directly
        direct.write("text");
        direct.commit();
    } catch (const FileError& e) {
        ADD_FAILURE() << e.what();
    }
    struct stat linkState {};
    ASSERT_EQ(::lstat(link.c_str(), &linkState), 0);
    EXPECT_TRUE(S_ISLNK(linkState.st_mode));
    struct stat after {};
    ASSERT_EQ(::lstat(device.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

TEST(SaveTarget, AFolderIsRefusedWithAClearMessageDirectlyAndThroughALink) {
    TempFolder folder;
    const auto sub = folder / "sub.csv";
    std::filesystem::create_directory(sub);
    const auto link = folder / "link.csv";
    std::filesystem::create_symlink(sub.filename(), link);
    for (const auto& target : {sub, link}) {
        try {
            WriteCsvFile(target, {{"x"}});
            ADD_FAILURE() << "saved over a folder";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(target.filename().string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("文件夹"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(std::filesystem::is_directory(sub));
        EXPECT_TRUE(std::filesystem::is_empty(sub));
    }
}

// Temporary files of saves whose process was killed outright are removed by the next save into their
// folder; those of a process that still runs, and other files, stay.
TEST(SaveTarget, TemporaryFilesOfKilledSavesAreRemovedByTheNextSave) {
    test::TempFolder folder;
    // A process number that no process has any more: a child that has ended and been waited for.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto left = folder / (".ferolin-" + std::to_string(child) + "-0.tmp");
    const auto running = folder / (".ferolin-" + std::to_string(::getppid()) + "-3.tmp");
    const auto other = folder / ".ferolin-notes.tmp";
    for (const auto& f : {left, running, other}) test::WriteBytes(f, std::string(1000, 'x'));
    ReplacementFile file(folder / "report.csv");
    file.write("new");
    file.commit();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(test::ReadBytes(folder / "report.csv"), "new");
}

}  // namespace
}  // namespace ferolin
