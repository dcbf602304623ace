/*
 * Tests the two readers of a keyboard layout XML file: ReadLayoutCapabilities fills an existing
 * LayoutDefinition with function flags, the firmware address and the lighting settings, while
 * ReadLayoutKeys builds a new LayoutKeys with the keyboard picture, its keys and two code-to-index
 * lookups. Each fixture test writes its XML into a temporary folder through Write and passes the
 * returned path, so both readers run against real files, including a FIFO. ParseKeyRect and
 * LayoutPath are checked on their own, as functions of their text alone.
 */
#include "definitions/LayoutDefinition.h"
#include "definitions/LayoutKeys.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

class LayoutFiles : public testing::Test {
protected:
    // Writes the XML under the given name in this test's folder and returns the path as Text. The
    // temporary ofstream is destroyed at the end of its statement, so the file is flushed and
    // closed before any reader opens it.
    Text Write(const std::string& name, const std::string& xml)
    {
        const std::string path = folder_ / name;
        std::ofstream(path) << xml;
        return Utf8ToText(path);
    }
    // Each test gets its own folder, so names such as "a.xml" can be reused by every test without
    // clashing.
    TempFolder folder_;
};

// Holds every element the capabilities reader knows. function comes before light here;
// LightBeforeFunctionIsNotSeen shows that a light placed before function is not found.
const char* const kFullCapabilities = R"(<device.info>
  <function value="5"/>
  <firmware url="https://fw.example.com/a/"/>
  <light rgb_keyboard="1" show_sleeptime="0" default_mode="2" default_brightness="3" default_speed="1"
         brightness_max="4" speed_max="5">
    <info name="901" mode="1" attribute="1"/>
    <info name="902" mode="2" attribute="3"/>
    <info name="907" mode="7" attribute="257"/>
  </light>
</device.info>)";

TEST_F(LayoutFiles, CapabilitiesAreReadIntoTheDefinition)
{
    LayoutDefinition definition;
    // loaded reports that the file parsed; lightRead reports that a light element was found and
    // applied.
    const LayoutCapabilitiesRead read = ReadLayoutCapabilities(Write("a.xml", kFullCapabilities), definition);
    EXPECT_TRUE(read.loaded);
    EXPECT_TRUE(read.lightRead);
    EXPECT_EQ(definition.functionFlags, 5);
    EXPECT_EQ(definition.firmwareAddress, u"https://fw.example.com/a/");
    EXPECT_TRUE(definition.rgbKeyboard);
    EXPECT_FALSE(definition.showSleepTime);
    EXPECT_EQ(definition.defaultMode, 2);
    EXPECT_EQ(definition.defaultBrightness, 3);
    EXPECT_EQ(definition.defaultSpeed, 1);
    EXPECT_EQ(definition.brightnessMax, 4);
    EXPECT_EQ(definition.speedMax, 5);
    // Each info child becomes one entry of name, mode and attribute, in file order. The name stays
    // text while mode and attribute are read as numbers, so "257" becomes 257.
    const std::vector<LightModeEntry> modes{{u"901", 1, 1}, {u"902", 2, 3}, {u"907", 7, 257}};
    EXPECT_EQ(definition.lightModes, modes);
}

// Switching keyboards reads the next layout into the same definition: what
// the new file lacks stays as the previous keyboard left it, except the
// firmware address.
TEST_F(LayoutFiles, MissingElementsKeepThePreviousKeyboardsValues)
{
    LayoutDefinition definition;
    // Before any file is read, the flags hold kLayoutAllPictures; the read of a.xml then replaces
    // them with the file's 5.
    EXPECT_EQ(definition.functionFlags, kLayoutAllPictures);
    ReadLayoutCapabilities(Write("a.xml", kFullCapabilities), definition);

    // This file parses but holds none of the elements the reader knows, so only the firmware
    // address changes.
    const LayoutCapabilitiesRead read = ReadLayoutCapabilities(Write("b.xml", "<device.info><x/></device.info>"), definition);
    EXPECT_TRUE(read.loaded);
    EXPECT_FALSE(read.lightRead);
    EXPECT_EQ(definition.functionFlags, 5);
    EXPECT_TRUE(definition.firmwareAddress.empty());
    EXPECT_EQ(definition.defaultBrightness, 3);
    EXPECT_EQ(definition.lightModes.size(), 3u);

    definition.firmwareAddress = u"stale";
    // The unclosed root makes the parse fail. The firmware address is still cleared, so it is
    // reset even when the file cannot be read, while the function flags keep 5.
    EXPECT_FALSE(ReadLayoutCapabilities(Write("c.xml", "<device.info>"), definition).loaded);
    EXPECT_TRUE(definition.firmwareAddress.empty());
    EXPECT_EQ(definition.functionFlags, 5);
}

// Function and firmware are found, but the light before them is not, so default mode stays 0 and
// no modes are read.
TEST_F(LayoutFiles, LightBeforeFunctionIsNotSeen)
{
    LayoutDefinition definition;
    const LayoutCapabilitiesRead read = ReadLayoutCapabilities(
        Write("a.xml", R"(<device.info><light default_mode="9"><info name="1" mode="1"/></light>
            <function value="68"/><firmware url="f"/></device.info>)"),
        definition);
    EXPECT_FALSE(read.lightRead);
    EXPECT_EQ(definition.functionFlags, 68);
    EXPECT_EQ(definition.firmwareAddress, u"f");
    EXPECT_EQ(definition.defaultMode, 0);
    EXPECT_TRUE(definition.lightModes.empty());
}

TEST_F(LayoutFiles, LightWithoutModesEmptiesTheList)
{
    LayoutDefinition definition;
    // Seeds one mode so the test can show that a light element without info children replaces the
    // list instead of keeping it, while its own attributes are still applied.
    definition.lightModes = {{u"1", 1, 0}};
    ReadLayoutCapabilities(Write("a.xml", "<device.info><light speed_max=\"3\"/></device.info>"), definition);
    EXPECT_TRUE(definition.lightModes.empty());
    EXPECT_EQ(definition.speedMax, 3);
}

// The text handed to ParseKeyRect and the rectangle it should give.
struct RectCase {
    const char* text;
    KeyRect expected;
};

class KeyRectText : public testing::TestWithParam<RectCase> {};

// The text is x#y#width#height and the result is left, top, right, bottom: "10#20#30#40" gives
// left 10, top 20, right 10+30=40 and bottom 20+40=60.
TEST_P(KeyRectText, GivesTheRectangle)
{
    EXPECT_EQ(ParseKeyRect(Utf8ToText(GetParam().text)), GetParam().expected);
}

// Short alias so the bounded cases below stay readable.
constexpr int32_t kMax = kMaxLayoutCoordinate;

// Fields past the fourth are ignored ("1#2#3#4#5" gives right 1+3=4, bottom 2+4=6) and non-numeric
// fields read as 0. Each number is clamped to ±kMax, so right becomes kMax+kMax. A negative width
// or height becomes 0: width -10 leaves right equal to left at -kMax, and height -20 leaves bottom
// at -5.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyRectText,
    testing::Values(RectCase{"10#20#30#40", {10, 20, 40, 60}},
                    // Without a '#' left a number is 0 and the rest carries on to h.
                    RectCase{"10#20", {10, 0, 10, 20}}, RectCase{"1#2#3", {1, 2, 1, 5}},
                    RectCase{"7", {0, 0, 0, 7}}, RectCase{"", {0, 0, 0, 0}},
                    RectCase{"a#b#c#d", {0, 0, 0, 0}}, RectCase{"1#2#3#4#5", {1, 2, 4, 6}},
                    // Absurd and negative numbers stay within bounds and never invert the rectangle.
                    RectCase{"2147483647#2147483647#2147483647#2147483647", {kMax, kMax, 2 * kMax, 2 * kMax}},
                    RectCase{"-2147483648#-5#-10#-20", {-kMax, -5, -kMax, -5}}));

// Three keys: "E0" is bare hex, "0xE1" has a prefix and NoCode has no code, which reads as 0.
// Shift has key_index 0. The light element after Keyboard shows that keys are read regardless of
// what follows.
const char* const kKeys = R"(<device.info>
  <function value="5"/>
  <Keyboard xpos="40" ypos="150" width="754" height="284" image="kb.png">
    <KeyItems>
      <key code="E0" name="Ctrl" desc="Left Control" key_index="3" light_index="4" icon="i.png" row_col="5,0" rect="10#20#30#40"/>
      <key code="0xE1" name="Shift" key_index="0" light_index="2" rect="1#2#3#4"/>
      <key name="NoCode" key_index="5" light_index="6"/>
    </KeyItems>
  </Keyboard>
  <light/>
</device.info>)";

TEST_F(LayoutFiles, KeysAreReadInFileOrder)
{
    // Unlike the capabilities reader, this one takes only the path and returns a fresh result.
    const LayoutKeys layout = ReadLayoutKeys(Write("k.xml", kKeys));
    ASSERT_TRUE(layout.hasPicture);
    EXPECT_EQ(layout.picture.xpos, 40);
    EXPECT_EQ(layout.picture.ypos, 150);
    EXPECT_EQ(layout.picture.width, 754);
    EXPECT_EQ(layout.picture.height, 284);
    // The image attribute comes back with a "keyboard/" prefix.
    EXPECT_EQ(layout.picture.image, u"keyboard/kb.png");
    ASSERT_EQ(layout.keys.size(), 3u);
    const LayoutKey& ctrl = layout.keys[0];
    EXPECT_EQ(ctrl.code, 0xE0u);
    EXPECT_EQ(ctrl.name, u"Ctrl");
    EXPECT_EQ(ctrl.desc, u"Left Control");
    EXPECT_EQ(ctrl.icon, u"i.png");
    EXPECT_EQ(ctrl.rowCol, u"5,0");
    EXPECT_EQ(ctrl.rect, (KeyRect{10, 20, 40, 60}));
    EXPECT_EQ(layout.keys[1].code, 0xE1u);
    EXPECT_EQ(layout.keys[2].code, 0u);
    // Only keys with both indexes above 0 enter the lookups.
    EXPECT_EQ(layout.keyIndexByCode, (std::map<uint32_t, int32_t>{{0xE0, 3}, {0, 5}}));
    EXPECT_EQ(layout.lightIndexByCode, (std::map<uint32_t, int32_t>{{0xE0, 4}, {0, 6}}));
}

// A case label, the file content, whether a picture is expected and how many keys.
struct PictureCase {
    const char* name;
    const char* xml;
    bool hasPicture;
    size_t keys;
};

// Makes gtest print a case by its label instead of dumping its bytes.
void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Adds parameters to the file fixture so each case can still use Write.
class PictureFiles : public LayoutFiles, public testing::WithParamInterface<PictureCase> {};

TEST_P(PictureFiles, GiveThePictureAndKeys)
{
    const LayoutKeys layout = ReadLayoutKeys(Write("p.xml", GetParam().xml));
    EXPECT_EQ(layout.hasPicture, GetParam().hasPicture);
    EXPECT_EQ(layout.keys.size(), GetParam().keys);
}

// Keyboard is found even after light, which the capabilities reader would not see. Keys count only
// inside KeyItems. Element names are case-sensitive, and an unparseable file or another root gives
// no picture.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFiles,
    testing::Values(
        PictureCase{"KeyboardAfterLightIsFound",
                    "<device.info><light/><Keyboard><KeyItems><key/></KeyItems></Keyboard></device.info>", true, 1},
        PictureCase{"KeyboardWithoutKeyItems", "<device.info><Keyboard><key/></Keyboard></device.info>", true, 0},
        PictureCase{"NamesAreCaseSensitive", "<device.info><keyboard><KeyItems><key/></KeyItems></keyboard></device.info>",
                    false, 0},
        PictureCase{"MalformedFile", "<device.info><Keyboard>", false, 0},
        PictureCase{"WrongRoot", "<layout><Keyboard/></layout>", false, 0}));

TEST_F(LayoutFiles, AbsurdPictureSizesAreBounded)
{
    // All three values lie outside the coordinate bound: xpos clamps to -kMaxLayoutCoordinate,
    // width to kMaxLayoutCoordinate and the negative height to 0.
    const LayoutKeys layout = ReadLayoutKeys(
        Write("a.xml", "<device.info><Keyboard xpos=\"-99999999\" width=\"99999999999\" height=\"-4\"/></device.info>"));
    EXPECT_EQ(layout.picture.xpos, -kMaxLayoutCoordinate);
    EXPECT_EQ(layout.picture.width, kMaxLayoutCoordinate);
    EXPECT_EQ(layout.picture.height, 0);
}

TEST(LayoutPaths, LieInTheLayoutsFolder)
{
    // The path is the base folder, "layouts/", the name and ".xml"; spaces and single dots in the
    // name are kept.
    EXPECT_EQ(LayoutPath(u"/opt/orva/", u"orva87"), u"/opt/orva/layouts/orva87.xml");
    EXPECT_EQ(LayoutPath(u"/opt/orva/", u"orva 87.v2"), u"/opt/orva/layouts/orva 87.v2.xml");
    // Names from config.xml that would reach another folder give no path.
    for (const Text& name : {Text(u"../config"), Text(u"../../etc/passwd"), Text(u"/etc/passwd"),
             Text(u"sub/orva87"), Text(u".."), Text(u"a..b"), Text(u"..\\orva87"), Text(u"orva87\0.x", 9)})
        EXPECT_EQ(LayoutPath(u"/opt/orva/", name), u"") << TextToUtf8(name);
}

// A FIFO at a layout's place is refused at once instead of blocking the read.
TEST_F(LayoutFiles, FifoIsRefusedAtOnce)
{
    // Write is used only to get a path in the folder. The file is removed and replaced by a FIFO
    // that has no writer, and both readers must return a failed result instead of waiting on it.
    const Text path = Write("fifo.xml", "");
    std::filesystem::remove(TextToUtf8(path));
    ASSERT_EQ(::mkfifo(TextToUtf8(path).c_str(), 0600), 0);
    LayoutDefinition definition;
    EXPECT_FALSE(ReadLayoutCapabilities(path, definition).loaded);
    EXPECT_FALSE(ReadLayoutKeys(path).hasPicture);
}

} // namespace
