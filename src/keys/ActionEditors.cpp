/*
 * Turns what the custom key dialog's editors hold into an ActionInput. Each builder fills kind,
 * description, parameter and tip line, then sets a refusal text when the input is blank or
 * invalid. Storing is left to the caller.
 */
#include "keys/ActionEditors.h"

#include "base/Numbers.h"
#include "keys/KeyActionKinds.h"
#include "keys/OtherAction.h"

namespace {

// A tip line stays short whatever was typed.
constexpr size_t kTipChars = 40;

bool IsBlank(const Text& text)
{
    for (const char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    return true;
}

// Takes the first line after any leading line breaks. An ellipsis is added when the line is cut to
// kTipChars or more text follows it. For "\nab\ncd", start is 1 and the line is "ab"; since 2 + 1
// < 6, the result is "ab…".
Text FirstLine(const Text& text)
{
    size_t start = 0;
    while (start < text.size() && (text[start] == u'\n' || text[start] == u'\r'))
        ++start;
    Text line = text.substr(start, text.find_first_of(u"\r\n", start) - start);
    if (line.size() > kTipChars) {
        line.resize(kTipChars);
        // Never split a surrogate pair.
        if (!line.empty() && line.back() >= 0xD800 && line.back() <= 0xDBFF)
            line.pop_back();
        line += u"\u2026";
    } else if (line.size() + start < text.size()) {
        line += u"\u2026";
    }
    return line;
}

// The address as a key shows it: without the scheme and a leading "www.".
Text ShortAddress(const Text& address)
{
    Text shown = address;
    if (const size_t scheme = shown.find(u"://"); scheme != Text::npos)
        shown.erase(0, scheme + 3);
    if (shown.rfind(u"www.", 0) == 0)
        shown.erase(0, 4);
    return shown;
}

} // namespace

ActionInput ProgramInput(const Text& shownName, const Text& path)
{
    ActionInput input{kKeyLaunchProgram, shownName, path, shownName, 0};
    if (IsBlank(path) || IsBlank(shownName))
        input.refusalText = kTextNoProgram;
    return input;
}


ActionInput WebAddressInput(const Text& typed)
{
    const Text address = WebAddressToOpen(typed);
    ActionInput input{kKeyOpenWebPage, address, Text(), ShortAddress(address), 0};
    if (!IsWebAddress(typed))
        input.refusalText = kTextNotAnAddress;
    return input;
}

ActionInput TypedTextInput(const Text& text)
{
    ActionInput input{kKeyPasteText, text, Text(), FirstLine(text), 0};
    if (IsBlank(text))
        input.refusalText = kTextNoText;
    return input;
}

ActionInput ProfileSwitchInput(int32_t profile, const Text& shownName)
{
    // The id goes into the parameter as text; an id of zero or below means no profile was chosen.
    ActionInput input{kKeySwitchProfile, shownName, IntToText(profile), shownName, 0};
    if (profile <= 0)
        input.refusalText = kTextNoOtherProfile;
    return input;
}
