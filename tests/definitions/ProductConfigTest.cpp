/*
 * Tests ReadProductConfig, which reads config.xml into a ProductConfig: the configured keyboards
 * with their ids and device path pattern, an optional software block, and a status saying why no
 * keyboards came back. ReadFrom writes the XML into a temporary folder and reads it back, so every
 * case goes through a real file. The ConfigFileKinds cases instead place a missing file, a FIFO, a
 * folder or an oversized file at that path. Other cases cover hex id parsing, the order in which
 * elements are searched, case-sensitive names and malformed input.
 */
#include "definitions/ProductConfig.h"
#include "definitions/DefinitionFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Short converter so expected values can be written as UTF-8 literals.
Text T(const char* utf8)
{
    return Utf8ToText(utf8);
}

// Writes the XML as config.xml in the given folder. The temporary ofstream closes at the end of
// its statement, before ReadProductConfig opens the file.
ProductConfig ReadFrom(const TempFolder& folder, const std::string& xml)
{
    const std::string path = folder / "config.xml";
    std::ofstream(path) << xml;
    return ReadProductConfig(T(path.c_str()));
}

// The text of the vid attribute and the vendor id it should give.
struct KeyboardIds {
    const char* vid;
    int32_t expected;
};

class VendorIdText : public testing::TestWithParam<KeyboardIds> {};

TEST_P(VendorIdText, IsReadAsHexadecimal)
{
    TempFolder folder;
    // pid is fixed at "0x0002" so only the vid text varies between cases.
    const ProductConfig config = ReadFrom(
        folder, std::string("<config><device.info><keyboard type=\"1\" vid=\"") + GetParam().vid +
                    "\" pid=\"0x0002\"/></device.info></config>");
    ASSERT_EQ(config.keyboards.size(), 1u);
    EXPECT_EQ(config.keyboards[0].vendorId, GetParam().expected);
    EXPECT_EQ(config.keyboards[0].productId, 2);
}

// vid is hexadecimal with or without a 0x or 0X prefix, in either letter case. Empty or non-hex
// text gives 0 instead of failing the entry.
INSTANTIATE_TEST_SUITE_P(Cases, VendorIdText,
                         testing::Values(KeyboardIds{"0x1a2b", 0x1A2B}, KeyboardIds{"0X1A2B", 0x1A2B},
                                         KeyboardIds{"1A2B", 0x1A2B}, KeyboardIds{"1a2b", 0x1A2B},
                                         KeyboardIds{"", 0}, KeyboardIds{"zz", 0}));

TEST(ProductConfig, ReadsEveryKeyboardAndTheSoftware)
{
    TempFolder folder;
    // The other element between the keyboards is skipped. type is decimal, so "200" gives 200,
    // while vid "abc" is hex 0xABC.
    const ProductConfig config = ReadFrom(folder, R"(<?xml version="1.0"?>
<config>
  <device.info>
    <keyboard name="A" type="1" vid="0x1209" pid="0x0001" layout_file="a"/>
    <other/>
    <keyboard name="B" type="200" vid="abc" pid="0x0002" layout_file="b"/>
  </device.info>
  <software caption="Cap" version="1.2.3">
    <website url="w"/><store url="s"/><upgrade url="u"/><copyright info="c"/>
  </software>
</config>)");
    ASSERT_EQ(config.keyboards.size(), 2u);
    const KeyboardEntry& a = config.keyboards[0];
    EXPECT_EQ(a.name, u"A");
    EXPECT_EQ(a.deviceType, 1);
    EXPECT_EQ(a.layoutFile, u"a");
    // The pattern is "VID_", the vendor id as four upper-case hex digits, "&PID_" and the product
    // id likewise: vid "abc" gives 0x0ABC and so "VID_0ABC".
    EXPECT_EQ(a.pathPattern, u"VID_1209&PID_0001");
    // A freshly read entry is not connected and has no device position, -1.
    EXPECT_EQ(a.connected, 0);
    EXPECT_EQ(a.devicePosition, -1);
    EXPECT_EQ(config.keyboards[1].pathPattern, u"VID_0ABC&PID_0002");
    EXPECT_EQ(config.keyboards[1].deviceType, 200);
    ASSERT_TRUE(config.hasSoftware);
    EXPECT_EQ(config.software.caption, u"Cap");
    EXPECT_EQ(config.software.version, u"1.2.3");
    EXPECT_EQ(config.software.websiteAddress, u"w");
    EXPECT_EQ(config.software.storeAddress, u"s");
    EXPECT_EQ(config.software.updateAddress, u"u");
    EXPECT_EQ(config.software.copyright, u"c");
}

// Each case: the file, then what is read from it.
struct OrderCase {
    const char* name;
    const char* xml;
    size_t keyboards;
    bool hasSoftware;
    const char* store;
    const char* upgrade;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ElementOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(ElementOrder, SiblingsAreSearchedAfterTheOneFoundLast)
{
    TempFolder folder;
    const OrderCase& c = GetParam();
    const ProductConfig config = ReadFrom(folder, c.xml);
    EXPECT_EQ(config.keyboards.size(), c.keyboards);
    EXPECT_EQ(config.hasSoftware, c.hasSoftware);
    EXPECT_EQ(config.software.storeAddress, T(c.store));
    EXPECT_EQ(config.software.updateAddress, T(c.upgrade));
}

// When device.info is present, software is looked for only among the siblings after it. A missing
// child does not move the search point. Duplicate ids are both kept, names are case-sensitive, the
// root must be config, and a malformed file gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ElementOrder,
    testing::Values(
        // store is looked for before upgrade: found past it, it hides the upgrade before it.
        OrderCase{"UpgradeBeforeStoreIsNotSeen",
                  "<config><software><website url=\"w\"/><upgrade url=\"u\"/><store url=\"s\"/></software>"
                  "</config>",
                  0, true, "s", ""},
        OrderCase{"MissingChildrenDoNotHideLaterOnes",
                  "<config><software><upgrade url=\"u\"/></software></config>", 0, true, "", "u"},
        OrderCase{"SoftwareBeforeDeviceInfoIsNotSeen",
                  "<config><software><store url=\"s\"/></software><device.info><keyboard type=\"1\"/></device.info>"
                  "</config>",
                  1, false, "", ""},
        OrderCase{"SoftwareAnywhereWithoutDeviceInfo",
                  "<config><x/><software><store url=\"s\"/></software><y/></config>", 0, true, "s", ""},
        OrderCase{"DuplicateIdsAreBothListed",
                  "<config><device.info><keyboard vid=\"1209\" pid=\"1\"/><keyboard vid=\"0x1209\" pid=\"0x1\"/>"
                  "</device.info></config>",
                  2, false, "", ""},
        OrderCase{"NamesAreCaseSensitive",
                  "<config><Device.Info><keyboard/></Device.Info><Software caption=\"c\"/></config>", 0, false, "",
                  ""},
        OrderCase{"WithoutConfigRootNothingIsRead",
                  "<settings><device.info><keyboard/></device.info></settings>", 0, false, "", ""},
        OrderCase{"MalformedFileGivesNothing", "<config><device.info><keyboard></config>", 0, false, "", ""}));

TEST(ProductConfig, MissingTypeAndIdsReadAsZero)
{
    TempFolder folder;
    // With only a name, type and both ids read as 0, and the pattern is built from those zeros.
    const ProductConfig config = ReadFrom(folder, "<config><device.info><keyboard name=\"N\"/></device.info></config>");
    ASSERT_EQ(config.keyboards.size(), 1u);
    EXPECT_EQ(config.keyboards[0].deviceType, 0);
    EXPECT_EQ(config.keyboards[0].vendorId, 0);
    EXPECT_EQ(config.keyboards[0].productId, 0);
    EXPECT_EQ(config.keyboards[0].pathPattern, u"VID_0000&PID_0000");
}

TEST(ProductConfig, MissingFileGivesNothing)
{
    TempFolder folder;
    // A missing file gives an empty result: no keyboards, no software and an empty caption.
    const ProductConfig config = ReadProductConfig(T((folder / "absent.xml").c_str()));
    EXPECT_TRUE(config.keyboards.empty());
    EXPECT_FALSE(config.hasSoftware);
    EXPECT_TRUE(config.software.caption.empty());
}

// A case label used as the test name, a function that puts something at the config path, and the
// status expected from reading it.
struct ConfigFileCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    ProductConfigStatus expected;
    friend void PrintTo(const ConfigFileCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigFileKinds : public testing::TestWithParam<ConfigFileCase> {};

// What can stand at config.xml's place: the status tells "could not be read"
// apart from a file that names keyboards, and nothing holds the start (a FIFO
// without a writer would block a plain open for good).
TEST_P(ConfigFileKinds, StatusSaysWhetherTheKeyboardsCouldBeRead)
{
    TempFolder folder;
    const std::string path = folder / "config.xml";
    // make runs before the read; for "missing" it does nothing, so the path stays absent.
    GetParam().make(path);
    const auto start = std::chrono::steady_clock::now();
    const ProductConfig config = ReadProductConfig(T(path.c_str()));
    // The one-second bound shows that the read did not wait on the FIFO.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(config.status, GetParam().expected);
    // Keyboards come back exactly when the status is Read.
    EXPECT_EQ(config.keyboards.empty(), GetParam().expected != ProductConfigStatus::Read);
}

// Binary mode writes the bytes unchanged, including the control bytes of "not_xml".
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Empty, non-XML and wrong-root files are IllFormed. A valid config with no keyboard entries is
// NoKeyboards even though it has software. A FIFO, a folder and a file above
// kMaxDefinitionFileBytes are Unreadable.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigFileKinds, testing::Values(
    ConfigFileCase{"good", [](const std::string& p) {
        WriteText(p, "<config><device.info><keyboard type=\"1\" vid=\"1\" pid=\"2\"/></device.info></config>");
    }, ProductConfigStatus::Read},
    ConfigFileCase{"missing", [](const std::string&) {}, ProductConfigStatus::Missing},
    ConfigFileCase{"empty", [](const std::string& p) { WriteText(p, ""); }, ProductConfigStatus::IllFormed},
    ConfigFileCase{"not_xml", [](const std::string& p) { WriteText(p, "\x01\x02 binary"); },
        ProductConfigStatus::IllFormed},
    ConfigFileCase{"other_root", [](const std::string& p) { WriteText(p, "<settings/>"); },
        ProductConfigStatus::IllFormed},
    ConfigFileCase{"no_keyboard_entries", [](const std::string& p) {
        WriteText(p, "<config><device.info/><software caption=\"x\"/></config>");
    }, ProductConfigStatus::NoKeyboards},
    ConfigFileCase{"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
        ProductConfigStatus::Unreadable},
    ConfigFileCase{"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
        ProductConfigStatus::Unreadable},
    ConfigFileCase{"too_large", [](const std::string& p) {
        WriteText(p, "<config>");
        // Since the file starts with "<config>" and still gives Unreadable rather than IllFormed,
        // the size is checked before parsing.
        std::filesystem::resize_file(p, kMaxDefinitionFileBytes + 1); // sparse
    }, ProductConfigStatus::Unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProductConfig, PathsLieInTheModuleFolder)
{
    // The file name is appended directly to the folder, which is given with its trailing slash.
    EXPECT_EQ(ProductConfigPath(u"/opt/orva/"), u"/opt/orva/config.xml");
}

} // namespace
