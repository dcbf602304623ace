/*
 * Maps POSIX locale names to Windows-style language ids through a fixed table.
 * LanguageIdFromLocaleName cuts the codeset and modifier and turns hyphens into underscores. It
 * then looks for the exact name, then the language part alone, and falls back to US English.
 * GetUserDefaultUiLanguage feeds it the first non-empty locale variable, or Qt's system locale
 * name when none is set.
 */
#include "platform/UiLanguage.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// One table row: a locale name in underscore form and its id.
struct LocaleId {
    std::string_view name;
    int32_t id;
};

// Language ids of the locales a desktop commonly runs in. Entries with only a
// language give the id of that language's primary region.
constexpr LocaleId kLocaleIds[] = {
    {"ar", 0x0401}, {"ar_SA", 0x0401}, {"ar_EG", 0x0C01},
    {"bg", 0x0402}, {"bg_BG", 0x0402},
    {"ca", 0x0403}, {"ca_ES", 0x0403},
    {"cs", 0x0405}, {"cs_CZ", 0x0405},
    {"da", 0x0406}, {"da_DK", 0x0406},
    {"de", 0x0407}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07},
    {"el", 0x0408}, {"el_GR", 0x0408},
    {"en", 0x0409}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09},
    {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809},
    {"es", 0x0C0A}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_AR", 0x2C0A},
    {"et", 0x0425}, {"et_EE", 0x0425},
    {"fi", 0x040B}, {"fi_FI", 0x040B},
    {"fr", 0x040C}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"he", 0x040D}, {"he_IL", 0x040D},
    {"hr", 0x041A}, {"hr_HR", 0x041A},
    {"hu", 0x040E}, {"hu_HU", 0x040E},
    {"id", 0x0421}, {"id_ID", 0x0421},
    {"it", 0x0410}, {"it_IT", 0x0410}, {"it_CH", 0x0810},
    {"ja", 0x0411}, {"ja_JP", 0x0411},
    {"ko", 0x0412}, {"ko_KR", 0x0412},
    {"lt", 0x0427}, {"lt_LT", 0x0427},
    {"lv", 0x0426}, {"lv_LV", 0x0426},
    {"nb", 0x0414}, {"nb_NO", 0x0414},
    {"nl", 0x0413}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813},
    {"pl", 0x0415}, {"pl_PL", 0x0415},
    {"pt", 0x0816}, {"pt_PT", 0x0816}, {"pt_BR", 0x0416},
    {"ro", 0x0418}, {"ro_RO", 0x0418},
    {"ru", 0x0419}, {"ru_RU", 0x0419},
    {"sk", 0x041B}, {"sk_SK", 0x041B},
    {"sl", 0x0424}, {"sl_SI", 0x0424},
    {"sr", 0x241A}, {"sr_RS", 0x241A},
    {"sv", 0x041D}, {"sv_SE", 0x041D},
    {"th", 0x041E}, {"th_TH", 0x041E},
    {"tr", 0x041F}, {"tr_TR", 0x041F},
    {"uk", 0x0422}, {"uk_UA", 0x0422},
    {"vi", 0x042A}, {"vi_VN", 0x042A},
    {"zh", 0x0804}, {"zh_CN", 0x0804}, {"zh_SG", 0x1004},
    {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_MO", 0x1404},
};

// 0x0409 is 1033, the answer for "C", "POSIX", an empty name and any name the table lacks.
constexpr int32_t kUsEnglish = 0x0409;

// LC_ALL wins over LC_MESSAGES, which wins over LANG; an empty value is skipped as if unset.
const char* FirstSetVariable()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return nullptr;
}

} // namespace

int32_t LanguageIdFromLocaleName(std::string_view locale)
{
    // Cut the codeset and modifier: "de_DE.UTF-8@euro" -> "de_DE".
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    // std::min takes the earlier of '.' and '@'; with neither present both finds give npos and the
    // whole name is kept, e.g. "de_DE@euro" keeps "de_DE".
    std::string name(locale);
    // So "pt-BR" becomes "pt_BR" and matches the table's 0x0416.
    std::replace(name.begin(), name.end(), '-', '_');
    // A name that was only a codeset is empty by now, and "C.UTF-8" has become "C": both give US
    // English.
    if (name.empty() || name == "C" || name == "POSIX")
        return kUsEnglish;
    // The exact name is tried first so a region beats its language: "de_CH" gives 0x0807, not the
    // 0x0407 of "de".
    for (const auto& entry : kLocaleIds) {
        if (entry.name == name)
            return entry.id;
    }
    // Without '_' find gives npos and the whole name is the language. "de_LU" is not listed, so
    // its "de" gives 0x0407; "xx_YY" matches nothing and gives 1033.
    const std::string language = name.substr(0, name.find('_'));
    for (const auto& entry : kLocaleIds) {
        if (entry.name == language)
            return entry.id;
    }
    return kUsEnglish;
}

int32_t GetUserDefaultUiLanguage()
{
    if (const char* value = FirstSetVariable())
        return LanguageIdFromLocaleName(value);
    // QLocale::name() has the "language_TERRITORY" form, such as "en_US", which the table uses.
    return LanguageIdFromLocaleName(QLocale::system().name().toStdString());
}
