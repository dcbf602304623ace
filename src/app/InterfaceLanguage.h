#pragma once

#include <cstdint>

class SettingsStore;

// Settles the interface language at start. A stored language id is used
// unchanged. With none stored (first start, or a value that is not a number),
// this run uses the user's own interface language and the store gets 2052 when
// that language is Simplified Chinese and 1033 for every other language, so
// the next start uses one of the two shipped languages.
int32_t SettleInterfaceLanguage(SettingsStore& settings, int32_t userLanguage);
