/*
 * Checks the resource files shipped with the program instead of temporary ones. config.xml must
 * list two keyboards, one framed and one not, and each keyboard's layout file must give 87 sound,
 * non-overlapping keys and a consistent set of light modes. ShippedLayout is parameterised by a
 * keyboard's index in config.xml; its SetUp reads the config and resolves that keyboard's layout
 * path, so both layout tests follow the same entry.
 */
#include "base/Numbers.h"
#include "definitions/LayoutDefinition.h"
#include "definitions/LayoutKeys.h"
#include "definitions/ProductConfig.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Built once from the resource folder given to the build as a macro.
const Text kResources = Utf8ToText(ORVA_RESOURCE_DIR);

TEST(ShippedConfig, ServesOneKeyboardOfEachGeneration)
{
    const ProductConfig config = ReadProductConfig(ProductConfigPath(kResources));
    ASSERT_EQ(config.keyboards.size(), 2u);
    const KeyboardEntry& legacy = config.keyboards[0];
    const KeyboardEntry& framed = config.keyboards[1];
    EXPECT_EQ(legacy.pathPattern, u"VID_1209&PID_0001");
    EXPECT_FALSE(IsFramedDeviceType(legacy.deviceType));
    EXPECT_NE(legacy.deviceType, 0);
    EXPECT_EQ(framed.pathPattern, u"VID_1209&PID_0002");
    EXPECT_TRUE(IsFramedDeviceType(framed.deviceType));
    EXPECT_NE(legacy.layoutFile, framed.layoutFile);
    EXPECT_EQ(config.software.caption, u"ORVA 87");
    EXPECT_FALSE(config.software.version.empty());
    // Each of the three addresses must contain the expected host part; the message prints any
    // address that does not.
    for (const Text* address :
         {&config.software.websiteAddress, &config.software.storeAddress, &config.software.updateAddress})
        EXPECT_NE(address->find(u".example.com/"), Text::npos) << TextToUtf8(*address);
    EXPECT_FALSE(config.software.copyright.empty());
}

// Edges are exclusive, so keys that only touch do not overlap: {0,0,10,10} and {10,0,20,10} fail
// at 10 < 10.
bool Overlap(const KeyRect& a, const KeyRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class ShippedLayout : public testing::TestWithParam<size_t> {
protected:
    // The ASSERT stops the test when the index lies past the configured keyboards, before entry_
    // is read.
    void SetUp() override
    {
        const ProductConfig config = ReadProductConfig(ProductConfigPath(kResources));
        ASSERT_LT(GetParam(), config.keyboards.size());
        entry_ = config.keyboards[GetParam()];
        path_ = LayoutPath(kResources, entry_.layoutFile);
    }
    KeyboardEntry entry_;
    Text path_;
};

TEST_P(ShippedLayout, HasEightySevenDistinctKeysInsideThePicture)
{
    const LayoutKeys layout = ReadLayoutKeys(path_);
    ASSERT_TRUE(layout.hasPicture);
    ASSERT_EQ(layout.keys.size(), 87u);
    std::set<uint32_t> codes;
    // Each key needs a non-zero code that fits a byte and is not repeated, a name, and both
    // indexes above 0 so it enters the lookups. Its rectangle must be non-empty and lie inside the
    // picture. It is also compared with every earlier key, 87·86/2 = 3741 pairs in all.
    for (size_t i = 0; i < layout.keys.size(); ++i) {
        const LayoutKey& key = layout.keys[i];
        SCOPED_TRACE(TextToUtf8(key.desc));
        EXPECT_NE(key.code, 0u);
        EXPECT_LE(key.code, 0xFFu);
        EXPECT_TRUE(codes.insert(key.code).second);
        EXPECT_FALSE(key.name.empty());
        EXPECT_GT(key.keyIndex, 0);
        EXPECT_GT(key.lightIndex, 0);
        EXPECT_GE(key.rect.left, 0);
        EXPECT_GE(key.rect.top, 0);
        EXPECT_LE(key.rect.right, layout.picture.width);
        EXPECT_LE(key.rect.bottom, layout.picture.height);
        EXPECT_GT(key.rect.right, key.rect.left);
        EXPECT_GT(key.rect.bottom, key.rect.top);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(key.rect, layout.keys[j].rect)) << TextToUtf8(layout.keys[j].desc);
    }
    // The keys the built-in shortcuts and the function list rely on.
    for (uint32_t code : {0x04u, 0x1Du, 0x2Bu, 0x2Cu, 0x3Du, 0xE0u, 0xE2u, 0xE3u, 0xAFu})
        EXPECT_TRUE(codes.count(code)) << code;
}

TEST_P(ShippedLayout, OffersLightModesTheKeyboardCanShow)
{
    LayoutDefinition definition;
    // lightRead must hold first, since the checks below rely on the light element having been
    // applied.
    ASSERT_TRUE(ReadLayoutCapabilities(path_, definition).lightRead);
    EXPECT_FALSE(definition.firmwareAddress.empty());
    EXPECT_GT(definition.brightnessMax, 0);
    EXPECT_GT(definition.speedMax, 0);
    ASSERT_FALSE(definition.lightModes.empty());
    std::set<int32_t> modes;
    std::set<Text> names;
    int32_t flags = 0;
    // Mode numbers and names must be unique, and each name must read as a positive decimal. The
    // attributes are ORed so the checks below see every feature any mode uses.
    for (const LightModeEntry& mode : definition.lightModes) {
        EXPECT_GT(mode.mode, 0);
        EXPECT_TRUE(modes.insert(mode.mode).second);
        EXPECT_TRUE(names.insert(mode.name).second);
        EXPECT_GT(DecimalToInt(mode.name), 0);
        flags |= mode.attribute;
    }
    // The default mode must be one of the offered modes, and the default brightness and speed must
    // stay within their maximums.
    EXPECT_TRUE(modes.count(definition.defaultMode));
    EXPECT_LE(definition.defaultBrightness, definition.brightnessMax);
    EXPECT_LE(definition.defaultSpeed, definition.speedMax);
    const int32_t perKeyAndMusic = kLightModeCustom | kLightModeMusic;
    if (IsFramedDeviceType(entry_.deviceType)) {
        // A framed keyboard is offered only its built-in effects.
        EXPECT_EQ(flags & ~(kLightModeBrightness | kLightModeSpeed), 0);
        EXPECT_EQ(definition.functionFlags & kLayoutKeyPagePicture, 0);
    } else {
        // Since the bits are ORed over all modes, the custom and music bits may come from
        // different modes.
        EXPECT_EQ(flags & perKeyAndMusic, perKeyAndMusic);
    }
}

// Indexes 0 and 1 are the two entries ShippedConfig checks.
INSTANTIATE_TEST_SUITE_P(Keyboards, ShippedLayout, testing::Values(0u, 1u));

} // namespace
