/*
 * Builds the language file path and reads one numbered text from it on each call.
 */
#include "shell/TextCatalogue.h"

#include "shell/IniFile.h"
#include "base/Numbers.h"

#include <utility>

TextCatalogue::TextCatalogue(Text moduleFolder, const std::atomic<int32_t>& languageId)
    : moduleFolder_(std::move(moduleFolder)), languageId_(languageId)
{
}

Text TextCatalogue::LanguageFile(int32_t languageId) const
{
    return moduleFolder_ + u"language/" + IntToText(languageId) + u".lan";
}

Text TextCatalogue::LoadText(int id) const
{
    // A buffer of kMaxTextLength + 1 leaves room for the cut, so texts end at 259 characters.
    return ReadProfileString(TextToUtf8(LanguageFile(LanguageId())), kSection, IntToText(id), kMaxTextLength + 1);
}
