/*
 * Tests the light-frame store that is opened from a program folder. A missing file is created with
 * its tables, while a FIFO or oversized file is refused and left in place. Frames come back for
 * one light id, only from t_light_frames and in stored order. A store that cannot open, or is
 * damaged even past its first page, lists nothing and empties the caller's vector. Schema checks
 * run the external sqlite3 tool and are skipped when it is absent.
 */
#include "ScratchFolder.h"
#include "store/LightFrameDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(LightFrameStore, MissingFileIsCreatedEmptyBesideTheProgram)
{
    ScratchFolder module;
    LightFrameDatabase store;
    ASSERT_TRUE(store.OpenLightFrames(module.AsText()));
    EXPECT_TRUE(store.OpenLightFrames(module.AsText())) << "already open";
    EXPECT_TRUE(std::filesystem::exists(module.Db("lightlayer_v1.data")));
    // The vector starts with three elements so the test can see that ListLightFrames clears it
    // even when it finds no rows.
    std::vector<LightFrame> frames(3);
    EXPECT_EQ(store.ListLightFrames(1, frames), 0);
    EXPECT_TRUE(frames.empty());
    if (!HaveSqliteTool())
        GTEST_SKIP() << "the sqlite3 tool is not installed";
    // For each table the query joins every column as name, type and pk flag; for each index it
    // keeps only the primary-key column of the indexed table, so led_frames_index shows frames_id;
    // -readonly keeps the tool from changing the file.
    const CommandOutput out = RunCommand("sqlite3 -readonly '" + module.Db("lightlayer_v1.data").string()
        + "' \"SELECT m.type, m.name, m.tbl_name, group_concat(p.name || ' ' || p.type || ' ' || p.pk, ', ') "
          "FROM sqlite_master m, pragma_table_info(m.tbl_name) p WHERE m.name NOT LIKE 'sqlite%' "
          "AND (m.type = 'table' OR p.pk = 1) GROUP BY m.name ORDER BY m.name\"");
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.text,
        "index|led_frames_index|t_light_frames|frames_id INTEGER 1\n"
        "table|t_default_light_frames|t_default_light_frames|frames_id INTEGER 1, light_id INTEGER 0, "
        "frameIndex INTEGER 0, key_value INTEGER 0, rgb_value INTEGER 0\n"
        "table|t_light_frames|t_light_frames|frames_id INTEGER 1, light_id INTEGER 0, "
        "frameIndex INTEGER 0, key_value INTEGER 0, rgb_value INTEGER 0\n");
}

// The store beside the program is read at every start: a FIFO there must not
// hold the start, and a file far beyond any real store is not opened.
TEST(LightFrameStore, FifoOrOversizedFileIsRefusedAndKept)
{
    ScratchFolder module;
    const std::filesystem::path path = module.Db("lightlayer_v1.data");
    LightFrameDatabase store;
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(store.OpenLightFrames(module.AsText()));
    EXPECT_EQ(store.LastOpenResult(), StoreOpenResult::NotAFile);
    // The FIFO must still be there: the refused file is neither removed nor replaced.
    EXPECT_TRUE(std::filesystem::is_fifo(path));

    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary).close();
    // One byte past 256 MiB; resize_file extends the empty file without writing its contents, and
    // the refused open must leave that size unchanged.
    std::filesystem::resize_file(path, (uint64_t{256} << 20) + 1); // sparse
    EXPECT_FALSE(store.OpenLightFrames(module.AsText()));
    EXPECT_EQ(store.LastOpenResult(), StoreOpenResult::TooLarge);
    EXPECT_EQ(std::filesystem::file_size(path), (uint64_t{256} << 20) + 1);
}

TEST(LightFrameStore, FramesOfOneModeInStoredOrder)
{
    ScratchFolder module;
    {
        LightFrameDatabase maker;
        ASSERT_TRUE(maker.OpenLightFrames(module.AsText()));
        // Rows go in out of frameIndex order (1, 0, 2); the check below reads them back in that
        // same order, so listing follows the stored order rather than frameIndex.
        ASSERT_EQ(maker.Execute("INSERT INTO t_light_frames(light_id, frameIndex, key_value, rgb_value) VALUES "
                                "(3, 1, 4, 16), (3, 0, 5, 511), (3, 2, 6, 0)"),
            SQLITE_OK);
        // A row that exists only in the default table, used below to show that listing reads
        // t_light_frames alone.
        ASSERT_EQ(maker.Execute("INSERT INTO t_default_light_frames(light_id, frameIndex, key_value, rgb_value) "
                                "VALUES (4, 0, 4, 1)"),
            SQLITE_OK);
    }
    LightFrameDatabase store;
    ASSERT_TRUE(store.OpenLightFrames(module.AsText()));
    std::vector<LightFrame> frames;
    ASSERT_EQ(store.ListLightFrames(3, frames), 3);
    std::string bytes;
    // Only the low byte of each rgb_value is compared: 16 gives 0x10, 511 gives 0xFF and 0 gives
    // 0x00.
    for (const LightFrame& f : frames)
        bytes.push_back(static_cast<char>(f.rgb_value & 0xFF));
    EXPECT_EQ(bytes, std::string("\x10\xFF\x00", 3));
    EXPECT_EQ(std::make_tuple(frames[1].light_id, frames[1].frameIndex, frames[1].key_value), std::make_tuple(3, 0, 5));
    EXPECT_EQ(store.ListLightFrames(4, frames), 0) << "the default table is not read";
    EXPECT_EQ(store.ListLightFrames(1, frames), 0);
}

TEST(LightFrameStore, StoreThatCannotOpenListsNothing)
{
    ScratchFolder module;
    // Without the db subfolder there is nowhere to create the file, so the open fails.
    std::filesystem::remove_all(module.Path() / "db");
    LightFrameDatabase store;
    EXPECT_FALSE(store.OpenLightFrames(module.AsText()));
    EXPECT_FALSE(store.OpenLightFrames(u""));
    std::vector<LightFrame> frames(1);
    EXPECT_EQ(store.ListLightFrames(3, frames), 0);
    EXPECT_TRUE(frames.empty());
}

TEST(LightFrameStore, DamagedStoreListsNothing)
{
    // Two damaged contents: plain bytes with no database header, and a bare 16-byte header with
    // nothing after it; the open result is not checked, only that listing returns nothing and
    // clears the vector.
    for (const std::string& content : {std::string(2048, 'z'), std::string("SQLite format 3\0", 16)}) {
        ScratchFolder module;
        std::ofstream(module.Db("lightlayer_v1.data"), std::ios::binary) << content;
        LightFrameDatabase store;
        store.OpenLightFrames(module.AsText());
        std::vector<LightFrame> frames(1);
        EXPECT_EQ(store.ListLightFrames(3, frames), 0);
        EXPECT_TRUE(frames.empty());
    }
}

}

// The full check of the store waits for its first read, which refuses a file
// damaged past the first page before it hands out a single row.
TEST(LightFrameStore, DamageBeyondTheFirstPageIsRefusedAtTheFirstRead)
{
    ScratchFolder module;
    const std::filesystem::path path = module.Db("lightlayer_v1.data");
    {
        LightFrameDatabase maker;
        ASSERT_TRUE(maker.OpenLightFrames(module.AsText()));
        // Two thousand rows make the file longer than four 4096-byte blocks, which the next
        // assertion checks.
        std::string rows = "INSERT INTO t_light_frames(light_id, frameIndex, key_value, rgb_value) VALUES (3, 0, 4, 16)";
        for (int i = 1; i < 2000; ++i)
            rows += ", (3, " + std::to_string(i) + ", 4, 16)";
        ASSERT_EQ(maker.Execute(rows.c_str()), SQLITE_OK);
    }
    ASSERT_GT(std::filesystem::file_size(path), 4 * 4096u);
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        // Overwrites 512 bytes at offset 12288, the start of the fourth 4096-byte block, leaving
        // the header at the front intact so the open itself can still succeed.
        file.seekp(3 * 4096);
        file << std::string(512, '\xFF');
    }
    LightFrameDatabase store;
    store.OpenLightFrames(module.AsText());
    std::vector<LightFrame> frames(1);
    EXPECT_EQ(store.ListLightFrames(3, frames), 0);
    EXPECT_TRUE(frames.empty());
    // The failed first read changes the recorded open result to NotADatabase and clears the open
    // flag.
    EXPECT_EQ(store.LastOpenResult(), StoreOpenResult::NotADatabase);
    EXPECT_FALSE(store.IsOpenFlagSet());
}
