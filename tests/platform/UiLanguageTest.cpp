/*
 * Checks that locale names map to language ids, and that the user's UI language comes from the
 * first locale variable that is set.
 */
#include "platform/UiLanguage.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageIdFromLocaleName, MapsCommonLocales)
{
    struct Case {
        const char* locale;
        int32_t id;
    };
    // Encoding suffixes and @ modifiers are ignored and a hyphen works as an underscore; C, POSIX,
    // empty and unknown names fall back to the en_US id.
    const Case cases[] = {
        {"zh_CN.UTF-8", 2052}, {"zh_CN", 2052}, {"zh", 2052}, {"zh_TW.UTF-8", 1028},
        {"en_US.UTF-8", 1033}, {"en_GB", 2057}, {"de_DE.UTF-8", 1031}, {"de_DE@euro", 1031},
        {"de_LU", 1031}, {"pt-BR", 1046}, {"fr", 1036}, {"C", 1033}, {"POSIX", 1033},
        {"C.UTF-8", 1033}, {"", 1033}, {"xx_YY", 1033},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIdFromLocaleName(c.locale), c.id) << c.locale;
}

TEST(GetUserDefaultUiLanguage, TakesTheFirstSetLocaleVariable)
{
    // An empty LC_ALL counts as unset, so LC_MESSAGES wins over LANG until LC_ALL names a locale.
    ScopedEnv all("LC_ALL", "");
    ScopedEnv messages("LC_MESSAGES", "de_DE.UTF-8");
    ScopedEnv lang("LANG", "zh_CN.UTF-8");
    EXPECT_EQ(GetUserDefaultUiLanguage(), 1031);
    ScopedEnv override("LC_ALL", "zh_CN.UTF-8");
    EXPECT_EQ(GetUserDefaultUiLanguage(), 2052);
}

} // namespace
