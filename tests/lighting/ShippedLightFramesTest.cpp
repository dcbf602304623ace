/*
 * Checks the light-frame store shipped beside the test programs against the shipped layout files.
 * One test opens the store and goes through every light mode that each layout lists. Built-in
 * modes must have preview frames whose byte count is a whole multiple of the layout's key count,
 * with at least one key lit; custom and music modes must have none. The other test runs the frame
 * generator twice into scratch folders over the same sorted layout list. It requires identical,
 * non-empty output equal to the shipped store, and a failing exit status when a layout cannot be
 * read.
 */
#include "lighting/LightSettings.h"

#include "definitions/LayoutDefinition.h"
#include "definitions/LayoutKeys.h"
#include "store/LightFrameDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The test programs are built into the module folder of the build tree.
const std::filesystem::path kModule = std::filesystem::read_symlink("/proc/self/exe").parent_path();

// Sorting makes the order independent of the directory listing, so the generator gets the same
// argument order on every run and its outputs can be compared byte for byte.
std::vector<std::filesystem::path> ShippedLayouts()
{
    std::vector<std::filesystem::path> layouts;
    for (const auto& entry : std::filesystem::directory_iterator(kModule / "layouts"))
        if (entry.path().extension() == ".xml")
            layouts.push_back(entry.path());
    std::sort(layouts.begin(), layouts.end());
    return layouts;
}

std::string Contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShippedLightFrames, EveryBuiltInModeOfEveryLayoutHasWholeFrames)
{
    ASSERT_TRUE(std::filesystem::exists(kModule / "db" / "lightlayer_v1.data"));
    LightFrameDatabase store;
    ASSERT_TRUE(store.OpenLightFrames(Utf8ToText(kModule.string() + "/")));
    const std::vector<std::filesystem::path> layouts = ShippedLayouts();
    ASSERT_FALSE(layouts.empty());
    for (const auto& file : layouts) {
        LayoutDefinition definition;
        ReadLayoutCapabilities(Utf8ToText(file.string()), definition);
        const size_t keys = ReadLayoutKeys(Utf8ToText(file.string())).keys.size();
        ASSERT_GT(keys, 0u) << file;
        for (const LightModeEntry& mode : definition.lightModes) {
            SCOPED_TRACE(file.filename().string() + " mode " + std::to_string(mode.mode));
            const std::vector<uint8_t> frames = LoadPreviewFrames(store, mode.mode);
            const bool builtIn = (mode.attribute & (kLightModeCustom | kLightModeMusic)) == 0;
            if (!builtIn) {
                EXPECT_TRUE(frames.empty()) << "custom and music modes show no preview";
                continue;
            }
            ASSERT_FALSE(frames.empty());
            // The check treats a frame as one byte per key: with 87 keys, 261 bytes pass as three
            // frames, while 262 would fail.
            EXPECT_EQ(frames.size() % keys, 0u);
            // Only the low four bits of each byte are tested, so a byte of 0xF0 on its own does
            // not count as lit.
            EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](uint8_t b) { return (b & 0x0F) != 0; }))
                << "some key is lit";
        }
    }
}

TEST(ShippedLightFrames, TheGeneratorGivesTheSameFileEveryTime)
{
    ScratchFolder first;
    ScratchFolder second;
    std::string layouts;
    for (const auto& file : ShippedLayouts())
        layouts += " '" + file.string() + "'";
    for (const ScratchFolder* folder : {&first, &second})
        ASSERT_EQ(std::system((std::string(ORVA_MAKE_LIGHT_FRAMES) + " '" + folder->Path().string() + "'" + layouts).c_str()), 0);
    const std::string a = Contents(first.Db("lightlayer_v1.data"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, Contents(second.Db("lightlayer_v1.data")));
    EXPECT_EQ(a, Contents(kModule / "db" / "lightlayer_v1.data")) << "the shipped store is the generated one";

    // A layout that cannot be read fails the build instead of shipping a
    // store without previews.
    EXPECT_NE(std::system((std::string(ORVA_MAKE_LIGHT_FRAMES) + " '" + first.Path().string() + "' /nonexistent.xml 2>/dev/null").c_str()), 0);
}

} // namespace
