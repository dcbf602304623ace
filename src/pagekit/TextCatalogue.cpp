/*
 * Looks texts up by number in one cached section of the current language's file, reloading it
 * under the mutex when the process-wide language id differs from the one last loaded.
 */
#include "pagekit/TextCatalogue.h"

#include "base/Numbers.h"

#include <utility>

namespace {

Text LanguagePath(const Text& moduleFolder, int32_t languageId)
{
    return moduleFolder + u"language/" + IntToText(languageId) + u".lan";
}

IniSection ReadLanguageFile(const Text& path)
{
    const std::optional<Text> content = ReadIniFile(TextToUtf8(path));
    return content ? IniSection::Read(*content, TextCatalogue::kSection) : IniSection();
}

} // namespace

TextCatalogue::TextCatalogue(Text moduleFolder, const std::atomic<int32_t>& languageId)
    : moduleFolder_(std::move(moduleFolder)), languageId_(languageId)
{
}

Text TextCatalogue::LanguageFile(int32_t languageId) const
{
    return LanguagePath(moduleFolder_, languageId);
}

bool TextCatalogue::HasLanguage(const Text& moduleFolder, int32_t languageId)
{
    return ReadLanguageFile(LanguagePath(moduleFolder, languageId)).Size() > 0;
}

Text TextCatalogue::LoadText(int id) const
{
    // The id is read once, so the reload check and the lookup agree even if the language changes
    // meanwhile; a missing file caches an empty section, and lookups stay empty until the language
    // changes.
    const int32_t language = LanguageId();
    std::lock_guard lock(mutex_);
    if (!loaded_ || loadedLanguage_ != language) {
        texts_ = ReadLanguageFile(LanguageFile(language));
        loadedLanguage_ = language;
        loaded_ = true;
    }
    return CutToBuffer(texts_.Find(IntToText(id)).value_or(Text()), kMaxTextLength + 1);
}
