/*
 * Shows default profile and macro names in the current language by swapping a leading word of the
 * other shipped language for the base text.
 */
#include "store/DisplayName.h"

namespace {

constexpr int32_t kChinese = 2052;
constexpr int32_t kEnglish = 1033;

Text TranslateDefaultName(TextView stored, int32_t languageId, TextView baseText, TextView englishWord,
                          TextView chineseWord)
{
    // A Chinese interface translates English default names and vice versa.
    TextView word;
    if (languageId == kChinese)
        word = englishWord;
    else if (languageId == kEnglish)
        word = chineseWord;
    if (word.empty() || !stored.starts_with(word))
        return Text(stored);
    // Example: under 2052 with stored "Profile 2", the seven characters of "Profile" are dropped
    // and the result is baseText followed by " 2".
    return Text(baseText) + Text(stored.substr(word.size()));
}

} // namespace

Text DisplayProfileName(TextView stored, int32_t languageId, TextView baseText)
{
    return TranslateDefaultName(stored, languageId, baseText, u"Profile", u"配置方案");
}

Text DisplayMacroName(TextView stored, int32_t languageId, TextView baseText)
{
    return TranslateDefaultName(stored, languageId, baseText, u"Macro", u"宏");
}
