#pragma once

#include <cstdint>
#include <functional>

class SettingsStore;

// Settles the interface language at start. A stored language id is used
// unchanged when it has a language file. With none stored (first start, or a
// value that is not a number), this run uses the user's own interface language
// and the store gets 2052 when that language is Simplified Chinese and 1033
// for every other language, so the next start uses one of the two shipped
// languages.
//
// A language without a language file would leave every text of the window
// empty, so it is never used: a stored one is replaced by that first-start
// choice (this run and stored), a user language without a file runs in it as
// well, and should that file be missing too, the other shipped language is
// used. hasLanguage tells whether a language has its file.
int32_t SettleInterfaceLanguage(SettingsStore& settings, int32_t userLanguage,
                                const std::function<bool(int32_t)>& hasLanguage);
