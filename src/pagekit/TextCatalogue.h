#pragma once

#include "base/Text.h"
#include "definitions/IniFile.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// The program's texts by number, from the language file of the current
// interface language: "<module folder>language/<id>.lan", section
// "KB.DIALOG". The file is read once when its language becomes the current
// one (the first lookup after the id changed) and the lookups use that copy;
// choosing the language again reads it again. Safe from any thread.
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
    // Whether the language has a readable file with texts in its section.
    static bool HasLanguage(const Text& moduleFolder, int32_t languageId);

private:
    Text moduleFolder_;
    const std::atomic<int32_t>& languageId_;

    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable int32_t loadedLanguage_ = 0;
    mutable IniSection texts_;
};
