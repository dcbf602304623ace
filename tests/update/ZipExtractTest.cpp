/*
 * Drives ExtractZip end to end against archives that BuildZip writes byte by byte, and checks
 * where entries land, what is refused, which modes and times survive, when size limits stop a run,
 * and which inputs are refused whole. The fixture plants a folder link inside the destination that
 * points at a neighbour folder. It then snapshots the tree outside the destination and routes
 * trace output into g_trace. Each test writes its archive beside the destination through
 * ExtractBytes. TearDown then requires the outside tree to match the snapshot and no ".part" name
 * to remain in the destination.
 */
#include "update/ZipExtract.h"

#include "base/Trace.h"
#include "support/TempFolder.h"
#include "update/FileTree.h"
#include "update/ZipWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Collects each trace line while a test runs; SetUp empties it and installs CaptureTrace as the
// sink, so tests can check that refusals and stops were reported.
std::vector<std::string> g_trace;

void CaptureTrace(std::string_view line)
{
    g_trace.emplace_back(line);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Yields an empty string when the file cannot be opened, so a missing output never matches
    // non-empty expected content.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A user data folder with its "temp" folder, a neighbour folder with a file in
// it, and a link inside "temp" that points at the neighbour, as a hostile
// earlier run could have left.
class ZipExtractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp_ = root_.Path() / "user" / "temp";
        outside_ = root_.Path() / "outside";
        fs::create_directories(temp_);
        fs::create_directories(outside_);
        std::ofstream(outside_ / "keep") << "untouched";
        // Made before the snapshot, so the link is part of the expected state, and a test that
        // removes temp_ must recreate it.
        fs::create_directory_symlink(outside_, temp_ / "escape");
        archive_ = root_.Path() / "user" / "package.zip";
        // Taken before any archive exists; TearDown compares against it after dropping the
        // archive's own entry.
        before_ = FileTree(root_.Path(), temp_);
        g_trace.clear();
        // The sink is set before tracing is enabled, and TearDown undoes both in reverse order.
        SetTraceSinkForTest(&CaptureTrace);
        SetTraceEnabledForTest(true);
    }
    void TearDown() override
    {
        SetTraceEnabledForTest(false);
        SetTraceSinkForTest(nullptr);
        // Nothing but the temporary folder changed (the archive is written
        // before `before_` is compared, so it is part of the picture).
        std::set<std::string> after = FileTree(root_.Path(), temp_);
        // The archive lives outside temp_ and did not exist at snapshot time. Its entry is keyed
        // by path and byte count, which is why ExtractBytes records archiveSize_.
        after.erase("user/package.zip " + std::to_string(archiveSize_));
        EXPECT_EQ(after, before_);
        // Every run, including refused entries and stopped runs, must leave no name containing
        // ".part" below temp_.
        for (const std::string& name : ListBelow(temp_))
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }

    bool Extract(const std::vector<ZipEntrySpec>& entries, const ExtractLimits& limits = {},
                 ExtractStats* stats = nullptr)
    {
        return ExtractBytes(BuildZip(entries), limits, stats);
    }
    bool ExtractBytes(const std::string& bytes, const ExtractLimits& limits = {}, ExtractStats* stats = nullptr)
    {
        // Recorded before the write, so TearDown can erase the archive's entry even when a later
        // check fails.
        archiveSize_ = bytes.size();
        EXPECT_TRUE(WriteBytes(archive_.string(), bytes));
        // Returns ExtractZip's verdict on the archive as a whole; per-entry refusals show up only
        // in stats and the trace.
        return ExtractZip(Utf8ToText(archive_.string()), Utf8ToText(temp_.string() + "/"), limits, stats);
    }

    TempFolder root_;
    fs::path temp_;
    fs::path outside_;
    fs::path archive_;
    size_t archiveSize_ = 0;
    std::set<std::string> before_;
};

TEST_F(ZipExtractTest, HostileEntriesLandInsideUnderCleanedNamesOrAreRefused)
{
    struct Case {
        ZipEntrySpec entry;
        const char* expected; // path below the temporary folder, nullptr when refused
    };
    ZipEntrySpec badCrc = UnixFile("crc.txt", "checksum will not match");
    badCrc.wrongCrc = true;
    ZipEntrySpec badData = UnixFile("broken.bin", std::string(3000, 'q') + "tail of a long entry" + std::string(500, 'r'));
    badData.brokenData = true;
    ZipEntrySpec shortData = UnixFile("short.txt", "ten bytes!");
    // The header claims 1000 bytes while only ten are stored, so the entry ends short and is
    // refused.
    shortData.declaredSize = 1000;
    ZipEntrySpec encrypted = UnixFile("secret.txt", "sealed");
    // Flag bit 0 marks the entry as encrypted in the zip format.
    encrypted.flags = 1;
    ZipEntrySpec fifo = UnixFile("fifo", "");
    // Unix type bits 001 in the high half mark a FIFO, a special file, which is refused.
    fifo.externalAttributes = 0010644u << 16;

    // Order matters. "escape/x" is refused while the planted link still stands, and only the later
    // "escape" entry replaces the link with a file. "file" is written before "file/child" finds a
    // file where a folder is needed. The "link" entry is refused, so "link/behind" creates a real
    // folder.
    const Case cases[] = {
        {UnixFile("../../x", "1"), "x"},
        {UnixFile("/abs/x", "2"), "abs/x"},
        {WindowsFile("C:\\tool\\x.exe", "3"), "tool/x.exe"},
        {WindowsFile("..\\..\\Windows\\evil.dll", "4"), "Windows/evil.dll"},
        {UnixFile("../up", "5"), nullptr},
        {UnixFile("a/../../up2", "5"), nullptr},
        {UnixSymlink("link", "../../outside/pwned"), nullptr},
        {UnixFile("link/behind", "6"), "link/behind"}, // a folder now, never the link
        {UnixSymlink("abs-link", "/etc/passwd"), nullptr},
        {UnixFile("escape/x", "7"), nullptr}, // through the planted link
        {UnixFile("escape", "8"), "escape"},   // replaces the link itself, not its target
        {badCrc, nullptr},
        {badData, nullptr},
        {shortData, nullptr},
        {encrypted, nullptr},
        {fifo, nullptr},
        {UnixFile("file", "9"), "file"},
        {UnixFile("file/child", "10"), nullptr},
        {UnixFile("after.txt", "last"), "after.txt"},
    };
    std::vector<ZipEntrySpec> entries;
    for (const Case& c : cases)
        entries.push_back(c.entry);

    ExtractStats stats;
    // The run as a whole succeeds and is not stopped, even though 11 of the 19 entries are
    // refused; each refusal is counted in stats.failed.
    ASSERT_TRUE(Extract(entries, {}, &stats));
    EXPECT_FALSE(stats.stopped);

    // Folders created on the way to cleaned names are listed with a trailing slash.
    std::set<std::string> expected{"abs/", "tool/", "Windows/", "link/"};
    int refused = 0;
    for (const Case& c : cases) {
        if (!c.expected) {
            ++refused;
            continue;
        }
        expected.insert(c.expected);
        EXPECT_EQ(ReadAll(temp_ / c.expected), c.entry.data) << c.expected;
    }
    EXPECT_EQ(ListBelow(temp_), expected);
    EXPECT_EQ(stats.failed, refused);
    // The planted link was replaced by a regular file, and the folder it pointed to keeps its
    // content.
    EXPECT_FALSE(fs::is_symlink(temp_ / "escape"));
    EXPECT_EQ(ReadAll(outside_ / "keep"), "untouched");
    EXPECT_FALSE(g_trace.empty());
}

TEST_F(ZipExtractTest, KeepsExecuteBitsReadOnlyStateAndTimes)
{
    ZipEntrySpec stamped = UnixFile("stamped.txt", "t");
    stamped.extra = ExtendedTimestamp(1600000000);
    ZipEntrySpec dosTime = WindowsFile("dos.txt", "d");
    // The DOS date packs years since 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in
    // bits 0 to 4: 44 + 1980 = 2024, month 3, day 15.
    dosTime.dosDate = (44 << 9) | (3 << 5) | 15; // 2024-03-15
    // DOS time stores seconds halved, so 4 in bits 0 to 4 means 8 seconds.
    dosTime.dosTime = (10 << 11) | (30 << 5) | 4; // 10:30:08
    ZipEntrySpec folder = UnixFile("made/by/unix/", "");
    // Directory type bits with mode 0755, on a name ending in a slash.
    folder.externalAttributes = 0040755u << 16;
    ASSERT_TRUE(Extract({UnixFile("bin/run.sh", "#!/bin/sh\n", 0755), WindowsFile("setup.exe", "MZ"),
                         WindowsFile("readonly.txt", "r", 0x21), stamped, dosTime, folder}));

    auto mode = [&](const char* name) { return fs::status(temp_ / name).permissions(); };
    EXPECT_EQ(mode("bin/run.sh"), static_cast<fs::perms>(0755));
    // Windows entries carry no execute bits, so setup.exe gets 0644, and the read-only bit 0x01
    // inside 0x21 gives 0444.
    EXPECT_EQ(mode("setup.exe"), static_cast<fs::perms>(0644));
    EXPECT_EQ(mode("readonly.txt"), static_cast<fs::perms>(0444));
    EXPECT_TRUE(fs::is_directory(temp_ / "made/by/unix"));

    struct stat st {};
    ASSERT_EQ(::stat((temp_ / "stamped.txt").c_str(), &st), 0);
    // The extended timestamp wins over the DOS fields and is a Unix second count, so it is
    // compared directly.
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean 2024 and March. DOS fields are
    // local time, hence mktime with tm_isdst -1, which lets it decide daylight saving.
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 15;
    local.tm_hour = 10;
    local.tm_min = 30;
    local.tm_sec = 8;
    local.tm_isdst = -1;
    ASSERT_EQ(::stat((temp_ / "dos.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, std::mktime(&local));
}

TEST_F(ZipExtractTest, ABrokenEntryLeavesTheFileItWouldReplace)
{
    // Both files exist beforehand; only the entry with the bad checksum must leave its old content
    // in place.
    std::ofstream(temp_ / "keep.txt") << "old";
    std::ofstream(temp_ / "replace.txt") << "old";
    ZipEntrySpec broken = UnixFile("keep.txt", "new content");
    broken.wrongCrc = true;
    ASSERT_TRUE(Extract({broken, UnixFile("replace.txt", "new content")}));
    EXPECT_EQ(ReadAll(temp_ / "keep.txt"), "old");
    EXPECT_EQ(ReadAll(temp_ / "replace.txt"), "new content");
}

TEST_F(ZipExtractTest, SizeLimitsStopBombsWithATraceLine)
{
    ExtractLimits small;
    // 64 MiB (67,108,864 bytes) in total and at most 500:1 compression, with ratioFloorBytes at 1
    // MiB.
    small.maxTotalBytes = 64 << 20;
    small.ratioFloorBytes = 1 << 20;
    small.maxRatio = 500;

    ZipEntrySpec bomb = UnixFile("zeros.bin", std::string(8 << 20, '\0')); // about 1000:1
    ZipEntrySpec huge = UnixFile("huge.bin", "tiny");
    huge.declaredSize = 0xFFFFFFF0u; // declares 4 GiB
    ZipEntrySpec big = UnixFile("big.bin", std::string(48 << 20, 'b'));
    big.deflate = false;

    struct Case {
        const char* what;
        std::vector<ZipEntrySpec> entries;
        std::set<std::string> written;
    };
    // Each stop ends the run. The bomb leaves only "before". The 4 GiB declaration stops before
    // anything is written. Two stored 48 MiB entries sum to 96 MiB, above 64 MiB, so only the
    // first big.bin lands. In no case is "after" written.
    const Case cases[] = {
        {"1000:1 entry", {UnixFile("before", "b"), bomb, UnixFile("after", "a")}, {"before"}},
        {"4 GiB declared", {huge, UnixFile("after", "a")}, {}},
        {"total above the limit", {big, big, UnixFile("after", "a")}, {"big.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all deletes the planted link itself, not the folder it points to, so
        // outside_/keep survives; the link is recreated after the loop.
        fs::remove_all(temp_);
        fs::create_directories(temp_);
        g_trace.clear();
        ExtractStats stats;
        // A stopped run still returns true; the stop shows only in stats.stopped and the last
        // trace line.
        EXPECT_TRUE(Extract(c.entries, small, &stats));
        EXPECT_TRUE(stats.stopped);
        EXPECT_EQ(ListBelow(temp_), c.written);
        ASSERT_FALSE(g_trace.empty());
        EXPECT_NE(g_trace.back().find("extraction stopped"), std::string::npos) << g_trace.back();
    }
    fs::create_directory_symlink(outside_, temp_ / "escape"); // as SetUp left it
}

TEST_F(ZipExtractTest, WhatIsNoZipArchiveIsRefusedWhole)
{
    const std::string good = BuildZip({UnixFile("a.txt", "aaa"), UnixFile("b.txt", "bbb")});
    // Dropping 22 bytes removes exactly the end record, because BuildZip always writes it with no
    // comment.
    const std::pair<const char*, std::string> cases[] = {
        {"error page", "<html><body><h1>404</h1></body></html>"},
        {"empty", ""},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"end record missing", good.substr(0, good.size() - 22)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(ExtractBytes(bytes));
        // Refusing the archive whole writes nothing, leaving only the planted link.
        EXPECT_EQ(ListBelow(temp_), std::set<std::string>{"escape"});
    }
    // No archive file exists now, so TearDown has no archive entry to erase.
    archiveSize_ = 0;
    fs::remove(archive_);
    EXPECT_FALSE(ExtractZip(Utf8ToText(archive_.string()), Utf8ToText(temp_.string() + "/")));
    WriteBytes(archive_.string(), good);
    archiveSize_ = good.size();
    // A readable archive is still refused when the destination folder does not exist.
    EXPECT_FALSE(ExtractZip(Utf8ToText(archive_.string()), Utf8ToText((root_.Path() / "missing/").string())));
}

} // namespace
