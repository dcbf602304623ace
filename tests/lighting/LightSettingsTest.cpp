/*
 * Checks the light-mode functions that sit between a layout definition and the profile and frame
 * databases. They seed and load the mode list, filter modes for framed keyboards, turn mode flags
 * into a control view, store custom key colour slots and read preview frames. Each fixture test
 * opens a fresh ProfileDatabase for one model in its own ScratchFolder, so no rows carry over
 * between tests; the plain TESTs build their own stores or need none. Layouts are built in code
 * with fixed defaults, so the expected brightness, speed and slider values follow from Layout.
 */
#include "lighting/LightSettings.h"

#include "base/Numbers.h"

#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

namespace {

// Keyboard type values passed to LoadLightModeList and IsModeOffered; in the tests below only the
// framed type leaves modes out.
constexpr int32_t kLegacyType = 1;
constexpr int32_t kFramedType = 200;

// Defaults that seeding copies into every row: brightness 4 and speed 2, both within a maximum of
// 4.
LayoutDefinition Layout(std::vector<LightModeEntry> modes, int32_t defaultMode = 1)
{
    LayoutDefinition layout;
    layout.defaultMode = defaultMode;
    layout.defaultBrightness = 4;
    layout.defaultSpeed = 2;
    layout.brightnessMax = 4;
    layout.speedMax = 4;
    layout.lightModes = std::move(modes);
    return layout;
}

LayoutDefinition NineModes()
{
    std::vector<LightModeEntry> modes;
    // Mode m is named 900 + m, so mode 1 loads text id 901. Every mode has flags 3, and mode 3 is
    // the default.
    for (int32_t m = 1; m <= 9; ++m)
        modes.push_back({IntToText(900 + m), m, 3});
    return Layout(modes, 3);
}

class LightSettingsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), u"ORVA 87_V1")); }

    std::vector<int32_t> ModesOf(const LightModeList& list) const
    {
        std::vector<int32_t> modes;
        for (const LightModeItem& item : list.items)
            modes.push_back(item.mode);
        return modes;
    }

    ScratchFolder folder_;
    ProfileDatabase db_;
};

TEST_F(LightSettingsTest, FirstConnectionSeedsEveryModeWithTheLayoutsDefaults)
{
    // The first load finds no rows and seeds one per layout mode, taking the active mode from the
    // layout's default.
    const LightModeList list = LoadLightModeList(db_, kLightProfile, NineModes(), kLegacyType);
    EXPECT_EQ(ModesOf(list), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(list.items[0].textId, 901);
    EXPECT_EQ(list.activeMode, 3);

    std::vector<LightSetting> rows;
    ASSERT_EQ(db_.ListLightSettings(kLightProfile, rows), 9);
    for (const LightSetting& row : rows) {
        EXPECT_EQ(row.brightness, 4);
        EXPECT_EQ(row.speed, 2);
        EXPECT_EQ(row.colorful, 1);
        EXPECT_EQ(row.color_value, 0x00FFFFFF);
        EXPECT_EQ(row.config_func, 3);
        // Only the default mode's row is marked active with status 1; every other row gets 0.
        EXPECT_EQ(row.status, row.mode == 3 ? 1 : 0);
    }

    // Later connections keep what the user changed.
    rows[0].brightness = 1;
    ASSERT_TRUE(db_.UpdateLightSetting(kLightProfile, 1, rows[0]));
    ASSERT_TRUE(db_.SetActiveLightMode(kLightProfile, 5));
    // SeedLightSettings returns false when rows already exist and leaves them untouched, so
    // brightness 1 and active mode 5 survive.
    EXPECT_FALSE(SeedLightSettings(db_, kLightProfile, NineModes()));
    EXPECT_EQ(LoadLightModeList(db_, kLightProfile, NineModes(), kLegacyType).activeMode, 5);
    EXPECT_EQ(db_.CountLightSettings(kLightProfile), 9);
    LightSetting first;
    ASSERT_TRUE(db_.GetLightSetting(kLightProfile, 1, first));
    EXPECT_EQ(first.brightness, 1);
}

TEST_F(LightSettingsTest, FramedKeyboardsAreOfferedOnlyBrightnessAndSpeedModes)
{
    const LayoutDefinition layout =
        Layout({{u"901", 1, 1}, {u"902", 2, 3}, {u"907", 7, 0x101}, {u"908", 8, 0x203}, {u"909", 9, 0}});
    // Flags 1, 3, 0x101, 0x203 and 0: the legacy type lists all five modes. The framed type keeps
    // only flags 1, 3 and 0, dropping the custom (0x101) and music (0x203) modes.
    EXPECT_EQ(ModesOf(LoadLightModeList(db_, kLightProfile, layout, kLegacyType)),
              (std::vector<int32_t>{1, 2, 7, 8, 9}));
    EXPECT_EQ(ModesOf(LoadLightModeList(db_, kLightProfile, layout, kFramedType)), (std::vector<int32_t>{1, 2, 9}));
    EXPECT_FALSE(IsModeOffered(4, kFramedType));
    // -1 sets every bit, including bits the framed type refuses; the legacy type still offers it.
    EXPECT_FALSE(IsModeOffered(-1, kFramedType)) << "every flag bit set";
    EXPECT_TRUE(IsModeOffered(-1, kLegacyType));
}

TEST_F(LightSettingsTest, BadLayoutLightListsGiveWhatCanBeShown)
{
    // A name that is no number names text 0; an empty list leaves the page
    // empty with no active mode.
    const LightModeList named = LoadLightModeList(db_, kLightProfile, Layout({{u"wave", 1, 3}, {u"", 2, 3}}), kLegacyType);
    ASSERT_EQ(named.items.size(), 2u);
    EXPECT_EQ(named.items[0].textId, 0);
    EXPECT_EQ(named.items[1].textId, 0);

    ScratchFolder other;
    ProfileDatabase empty;
    ASSERT_TRUE(empty.OpenForModel(other.AsText(), u"ORVA 87_V1"));
    // Default mode 3 is not in the empty list, so the active mode falls back to 0.
    const LightModeList list = LoadLightModeList(empty, kLightProfile, Layout({}, 3), kLegacyType);
    EXPECT_TRUE(list.items.empty());
    EXPECT_EQ(list.activeMode, 0);

    // SliderMaximum clamps to 0..255: zero and negative maxima give 0, and 100000 gives 255.
    EXPECT_EQ(SliderMaximum(0), 0);
    EXPECT_EQ(SliderMaximum(-4), 0);
    EXPECT_EQ(SliderMaximum(4), 4);
    EXPECT_EQ(SliderMaximum(100000), 255) << "the keyboard takes one byte";
}

// One row of the flag table: the input flags, which controls the view shows, the slider positions
// it gives, the picture mode, and whether preview frames are used.
struct ViewCase {
    int32_t flags;
    bool brightness, speed, custom, music;
    int32_t brightnessPosition, speedPosition;
    int pictureMode;
    bool frames;
};

TEST(LightModeView, FlagsDecideTheControlsAndThePicture)
{
    // Bit 0 shows brightness, bit 1 speed, 0x100 custom and 0x200 music. A hidden slider's
    // position is 0 rather than the stored value, so flags 2 give brightness 0 and speed 2.
    // Preview frames are used only while the picture is in preview mode.
    const ViewCase cases[] = {
        {0, false, false, false, false, 0, 0, kPicturePreview, true},
        {1, true, false, false, false, 3, 0, kPicturePreview, true},
        {2, false, true, false, false, 0, 2, kPicturePreview, true},
        {3, true, true, false, false, 3, 2, kPicturePreview, true},
        {0x101, true, false, true, false, 3, 0, kPictureCustom, false},
        {0x203, true, true, false, true, 3, 2, kPictureMusic, false},
    };
    for (const ViewCase& c : cases) {
        LightSetting setting;
        setting.config_func = c.flags;
        setting.brightness = 3;
        setting.speed = 2;
        const LightModeView view = ViewOfLightMode(setting);
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(view.brightnessShown, c.brightness);
        EXPECT_EQ(view.speedShown, c.speed);
        EXPECT_EQ(view.customShown, c.custom);
        EXPECT_EQ(view.musicShown, c.music);
        EXPECT_EQ(view.brightness, c.brightnessPosition);
        EXPECT_EQ(view.speed, c.speedPosition);
        EXPECT_EQ(view.pictureMode, c.pictureMode);
        EXPECT_EQ(view.previewFrames, c.frames);
    }
}

TEST_F(LightSettingsTest, ASlotIsStoredWholeUnderItsLightId)
{
    const std::vector<KeyColour> first{{0x04, 0xFFFF0000}, {0x05, 0}, {0x29, 0xFF00FF00}};
    // The second store replaces the first as a whole: 0x04 goes dark and 0x05 gets a colour, and
    // loading gives exactly the second list.
    ASSERT_TRUE(StoreCustomSlot(db_, kLightProfile, 1, first));
    const std::vector<KeyColour> second{{0x04, 0}, {0x05, 0xFF0000FF}, {0x29, 0xFF00FF00}};
    ASSERT_TRUE(StoreCustomSlot(db_, kLightProfile, 1, second));
    EXPECT_EQ(LoadCustomSlot(db_, 1), second);
    // Slot 0 was never written in this database, so it loads empty.
    EXPECT_TRUE(LoadCustomSlot(db_, 0).empty());

    std::vector<KeyLight> rows;
    // Slot 1 is expected under light id 129, one row per key, each tagged with the profile.
    ASSERT_EQ(db_.ListKeyLights(129, rows), 3);
    for (const KeyLight& row : rows) {
        EXPECT_EQ(row.light_id, 129);
        EXPECT_EQ(row.profile, kLightProfile);
    }
    EXPECT_TRUE(ClearCustomSlot(db_, 1));
    EXPECT_TRUE(LoadCustomSlot(db_, 1).empty());
}

// A write that fails half-way (here: the database refuses the third key)
// must not leave the slot emptied or half-written.
TEST_F(LightSettingsTest, AFailedSlotWriteKeepsTheStoredSlot)
{
    const std::vector<KeyColour> stored{{0x04, 0xFFFF0000}, {0x05, 0xFF00FF00}};
    ASSERT_TRUE(StoreCustomSlot(db_, kLightProfile, 0, stored));
    // The trigger aborts only the insert for key 0x2A, the third entry of next, so the write fails
    // part of the way through the list.
    ASSERT_EQ(db_.Execute("CREATE TRIGGER refuse BEFORE INSERT ON t_key_light_data WHEN NEW.key_code = 0x2A "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
              SQLITE_OK);
    const std::vector<KeyColour> next{{0x04, 0}, {0x05, 0}, {0x2A, 0xFFFFFFFF}};
    EXPECT_FALSE(StoreCustomSlot(db_, kLightProfile, 0, next));
    // The earlier two keys must still load, so removing the old rows and inserting the new ones
    // have to succeed or fail together.
    EXPECT_EQ(LoadCustomSlot(db_, 0), stored);

    // The connection is left usable: the next write goes through.
    ASSERT_EQ(db_.Execute("DROP TRIGGER refuse"), SQLITE_OK);
    EXPECT_TRUE(StoreCustomSlot(db_, kLightProfile, 0, next));
    EXPECT_EQ(LoadCustomSlot(db_, 0), next);
}

// Another connection holding the write lock makes the write fail at once.
TEST_F(LightSettingsTest, ABusyDatabaseKeepsTheStoredSlot)
{
    const std::vector<KeyColour> stored{{0x04, 0xFFFF0000}};
    ASSERT_TRUE(StoreCustomSlot(db_, kLightProfile, 2, stored));
    SQLiteDB other;
    ASSERT_TRUE(other.Open(db_.FilePath().c_str(), {}, SQLITE_OPEN_READWRITE));
    // BEGIN EXCLUSIVE holds the lock on the shared file until ROLLBACK, and StoreCustomSlot
    // through db_ must fail while it is held.
    ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), SQLITE_OK);
    EXPECT_FALSE(StoreCustomSlot(db_, kLightProfile, 2, std::vector<KeyColour>{{0x04, 0}}));
    // The lock is released before reading back, so the read cannot be blocked by the other
    // connection.
    ASSERT_EQ(other.Execute("ROLLBACK"), SQLITE_OK);
    EXPECT_EQ(LoadCustomSlot(db_, 2), stored);
}

TEST(PreviewFrames, OneLowByteForEachRowOfTheMode)
{
    ScratchFolder module;
    LightFrameDatabase store;
    ASSERT_TRUE(store.OpenLightFrames(module.AsText()));
    // Light id 3 has three rows; the row of light 42 must not appear in its frames.
    ASSERT_EQ(store.Execute("INSERT INTO t_light_frames(light_id, frameIndex, key_value, rgb_value) VALUES "
                            "(3, 0, 4, 511), (3, 0, 5, 16), (3, 1, 4, 0), (42, 0, 4, 9)"),
              SQLITE_OK);
    // Each row gives the low byte of rgb_value, in row order: 511 gives 0xFF, 16 gives 0x10 and 0
    // gives 0x00.
    EXPECT_EQ(LoadPreviewFrames(store, 3), (std::vector<uint8_t>{0xFF, 0x10, 0x00}));
    EXPECT_TRUE(LoadPreviewFrames(store, 4).empty());

    // A store that was never opened gives no frames instead of failing.
    LightFrameDatabase closed;
    EXPECT_TRUE(LoadPreviewFrames(closed, 3).empty());
}

TEST(PreviewFrames, AStoreThatIsNoDatabaseGivesNoFrames)
{
    ScratchFolder module;
    {
        // Writes plain text under the file name the frame store opens, so the store cannot read it
        // as a database.
        std::ofstream junk(module.Db("lightlayer_v1.data"), std::ios::binary);
        junk << "this is not an SQLite file, just some bytes of text";
    }
    LightFrameDatabase store;
    // The result is not checked: whether the bad file is noticed at open or at the first read, no
    // frames may come back.
    store.OpenLightFrames(module.AsText());
    EXPECT_TRUE(LoadPreviewFrames(store, 1).empty());
}

} // namespace
