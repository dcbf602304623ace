/*
 * Checks the guarded file read. ReadRegularFile and CheckRegularFile accept only a regular file
 * within a byte limit, following symlinks, and otherwise return a refusal reason.
 * RegularFile::Open keeps a descriptor on the file it checked. Each parameterised case builds one
 * kind of node at the same path and expects both calls to give the same verdict. The other tests
 * replace or grow the file after Open, to show that the read still uses the opened file and still
 * enforces the limit.
 */
#include "base/RegularFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The at_the_limit and one_past_the_limit cases sit on either side of this value: 1000 bytes are
// read, 1001 are refused.
constexpr uint64_t kLimit = 1000;

struct FileCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    FileRefusal expected;
    std::string content;
    // Makes gtest print the case name instead of trying to print the std::function.
    friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }
};

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class RegularFileCases : public testing::TestWithParam<FileCase> {
protected:
    TempFolder folder_;
};

// Every kind of thing that can stand at a data file's name: only a regular
// file within the limit is read, and nothing blocks (a FIFO without a writer
// would hold a plain open forever).
TEST_P(RegularFileCases, OnlyARegularFileWithinTheLimitIsRead)
{
    const std::string path = folder_ / "data";
    GetParam().make(path);
    // The buffer is filled with stale text first, so the expected content shows that a refusal
    // empties it rather than leaving the old bytes.
    std::string bytes = "stale";
    EXPECT_EQ(ReadRegularFile(path, kLimit, bytes), GetParam().expected);
    EXPECT_EQ(bytes, GetParam().content);
    EXPECT_EQ(CheckRegularFile(path, kLimit), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegularFileCases, testing::Values(
    FileCase{"regular", [](const std::string& p) { Write(p, "abc"); }, FileRefusal::None, "abc"},
    FileCase{"empty", [](const std::string& p) { Write(p, ""); }, FileRefusal::None, ""},
    FileCase{"at_the_limit", [](const std::string& p) { Write(p, std::string(kLimit, 'x')); },
        FileRefusal::None, std::string(kLimit, 'x')},
    FileCase{"one_past_the_limit", [](const std::string& p) { Write(p, std::string(kLimit + 1, 'x')); },
        FileRefusal::TooLarge, ""},
    FileCase{"missing", [](const std::string&) {}, FileRefusal::Missing, ""},
    FileCase{"below_a_file", [](const std::string& p) {
        Write(p + "-file", "x");
        // This link's target treats a regular file as a folder, so resolving it fails with
        // ENOTDIR, which is reported as Missing.
        fs::create_symlink(p + "-file/inner", p);
    }, FileRefusal::Missing, ""},
    FileCase{"folder", [](const std::string& p) { fs::create_directory(p); }, FileRefusal::NotRegular, ""},
    FileCase{"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
        FileRefusal::NotRegular, ""},
    FileCase{"link_to_fifo", [](const std::string& p) {
        ASSERT_EQ(::mkfifo((p + "-fifo").c_str(), 0600), 0);
        fs::create_symlink(p + "-fifo", p);
    }, FileRefusal::NotRegular, ""},
    FileCase{"link_to_regular", [](const std::string& p) {
        Write(p + "-real", "linked");
        fs::create_symlink(p + "-real", p);
    }, FileRefusal::None, "linked"},
    FileCase{"character_device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
        FileRefusal::NotRegular, ""},
    FileCase{"socket", [](const std::string& p) {
        // Binding a Unix socket leaves a socket node at the path even after the descriptor is
        // closed.
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // One byte is left for the terminating zero, which the value-initialised address already
        // holds.
        p.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(s);
    }, FileRefusal::NotRegular, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegularFile, StaysOpenOnTheFileThatWasChecked)
{
    TempFolder folder;
    const std::string path = folder / "data";
    Write(path, "first");
    RegularFile file = RegularFile::Open(path, kLimit);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 5u);
    // Another file put in its place later is not what gets read.
    fs::remove(path);
    // A FIFO now sits at the path, and opening it afresh would block. A successful read of "first"
    // shows that the descriptor from Open is the one used.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string bytes;
    EXPECT_EQ(file.ReadAll(bytes), FileRefusal::None);
    EXPECT_EQ(bytes, "first");

    RegularFile moved = std::move(file);
    // The move leaves the source closed, so only one object owns the descriptor.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
}

TEST(RegularFile, AFileGrownPastTheLimitAfterTheOpenIsRefused)
{
    TempFolder folder;
    const std::string path = folder / "data";
    Write(path, "small");
    RegularFile file = RegularFile::Open(path, kLimit);
    ASSERT_TRUE(file.IsOpen());
    // The same file is rewritten through its path to 3000 bytes. ReadAll still refuses it, so the
    // limit is checked again at read time, not only at Open.
    Write(path, std::string(kLimit * 3, 'y'));
    std::string bytes;
    EXPECT_EQ(file.ReadAll(bytes), FileRefusal::TooLarge);
    EXPECT_TRUE(bytes.empty());
}

}
