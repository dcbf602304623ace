#pragma once

#include "base/Text.h"

#include <atomic>
#include <cstdint>

// The program's texts by number, from the language file of the current
// interface language: "<module folder>language/<id>.lan", section
// "KB.DIALOG". Every lookup reads the file again, so a change of the language
// id counts from the next lookup on. Safe from any thread.
class TextCatalogue {
public:
    static constexpr char16_t kSection[] = u"KB.DIALOG";
    // Texts are cut to this many characters.
    static constexpr size_t kMaxTextLength = 259;

    // moduleFolder ends with '/'; languageId is the process-wide id the
    // catalogue follows.
    TextCatalogue(Text moduleFolder, const std::atomic<int32_t>& languageId);

    // The text numbered id in the current language; empty when the file, the
    // section or the text is missing. There is no fallback to another language.
    Text LoadText(int id) const;

    int32_t LanguageId() const { return languageId_.load(); }
    Text LanguageFile(int32_t languageId) const;

private:
    Text moduleFolder_;
    const std::atomic<int32_t>& languageId_;
};
