#pragma once

#include "base/Text.h"

#include <cstdint>

// What the custom key dialog's editors of the PC-side actions make of the
// user's input: the row a key refers to (description and parameter, as the
// runner reads them) and the line the key's tip shows, or the language text
// that says why the input cannot be stored.
struct ActionInput {
    int32_t kind = 0;
    Text description;
    Text parameter;
    Text tipLine;
    int refusalText = 0; // 0 when the input can be stored
};

// A program: shownName is the application's name or the file's; path an
// application's desktop entry or an executable file. Refused when empty.
ActionInput ProgramInput(const Text& shownName, const Text& path);
// A web address as typed; refused unless it is one (see IsWebAddress).
ActionInput WebAddressInput(const Text& typed);
// A text of one or more lines, typed as written; refused when it holds only
// white space. The tip shows its first line, shortened.
ActionInput TypedTextInput(const Text& text);
// A switch to the profile with this id and shown name; refused without one.
ActionInput ProfileSwitchInput(int32_t profile, const Text& shownName);

// The language texts of the refusals.
inline constexpr int kTextNotAnAddress = 467;
inline constexpr int kTextNoProgram = 468;
inline constexpr int kTextNoText = 469;
inline constexpr int kTextNoFreeActionId = 470;
inline constexpr int kTextNotStored = 471;
inline constexpr int kTextNoOtherProfile = 472;
