#pragma once

#include <cstdint>
#include <string_view>

// The user's interface language as a Windows-style language id (LCID), the
// number the language files and the settings store use.

// The language of the user interface locale: LC_ALL, then LC_MESSAGES, then
// LANG (the first that is set and not empty), then the system locale. "C" and
// "POSIX" count as US English.
int32_t GetUserDefaultUiLanguage();

// Maps a POSIX locale name ("zh_CN.UTF-8", "de_DE@euro", "pt-BR", "fr") to its
// language id; a bare language takes its primary region; unknown names give
// 1033 (US English).
int32_t LanguageIdFromLocaleName(std::string_view locale);
