#pragma once

#include "base/Text.h"

#include <cstdint>

// Default profile and macro names are made from a base word in the interface
// language of the moment ("Profile 2", "宏 3"). When the list is shown in the
// other shipped language, a name that starts with the first language's word
// shows with the current base text in place of that word, so default names
// follow the language. Only the shown text changes; the stored name stays.
// Any other name, and every name under a language other than 2052 and 1033,
// is shown as stored.

// baseText is text 65 of the current language.
Text DisplayProfileName(TextView stored, int32_t languageId, TextView baseText);

// baseText is text 331 of the current language.
Text DisplayMacroName(TextView stored, int32_t languageId, TextView baseText);
