/*
 * Checks the folder helpers against a real temporary folder and the environment: CreateFolderTree
 * builds nested paths and fails where a file blocks the way, GetUserDataFolder takes its root from
 * XDG_DATA_HOME, then HOME, then nothing, and GetModuleFolder points at this test program's
 * folder. ScopedEnv values sit in nested blocks so each expectation sees only its own pair.
 */
#include "platform/Folders.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(CreateFolderTree, CreatesEveryMissingParentInOrder)
{
    TempFolder folder;
    const Text nested = Utf8ToText(folder / "A/B/C");
    EXPECT_TRUE(CreateFolderTree(nested));
    EXPECT_TRUE(fs::is_directory(folder / "A/B/C"));
    // An existing folder, with or without a trailing '/', is success.
    EXPECT_TRUE(CreateFolderTree(nested));
    EXPECT_TRUE(CreateFolderTree(nested + u"/"));
    // A non-ASCII path with a trailing slash must still convert through Utf8ToText and be created.
    EXPECT_TRUE(CreateFolderTree(Utf8ToText(folder / "Ünïcode 配置/db/")));
    EXPECT_TRUE(fs::is_directory(folder / "Ünïcode 配置/db"));
}

TEST(CreateFolderTree, FailsWhereAFileStandsInTheWay)
{
    TempFolder folder;
    std::ofstream(folder / "file") << "x";
    EXPECT_FALSE(CreateFolderTree(Utf8ToText(folder / "file/sub")));
    EXPECT_FALSE(CreateFolderTree(Utf8ToText(folder / "file")));
    // An empty path is failure, not the current folder.
    EXPECT_FALSE(CreateFolderTree(u""));
}

TEST(UserDataFolder, FollowsXdgDataHomeThenHome)
{
    {
        ScopedEnv data("XDG_DATA_HOME", "/data/u");
        EXPECT_EQ(GetUserDataFolder(), u"/data/u/Tovik_Q320 87Serise Files/");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/u/");
        EXPECT_EQ(GetUserDataFolder(), u"/home/u/.local/share/Tovik_Q320 87Serise Files/");
    }
    // An empty XDG_DATA_HOME counts as unset, and with no HOME the name is left relative.
    ScopedEnv data("XDG_DATA_HOME", "");
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(GetUserDataFolder(), u"Tovik_Q320 87Serise Files/");
}

TEST(ModuleFolder, IsTheFolderOfThisProgram)
{
    const Text folder = GetModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'/');
    // The test binary is expected to be named platform_tests.
    EXPECT_TRUE(fs::exists(TextToUtf8(folder) + "platform_tests"));
}

} // namespace
