/*
 * Builds the key picker's groups of function codes once and answers which codes the keyboard
 * knows. Build assembles the groups from HID usage ranges labelled by UsageLabel and from the
 * media table. Media items carry a language text instead of a fixed label. KeyFunctionCatalogue
 * keeps the result in a function-local static, and IsKnownFunctionCode searches it.
 */
#include "keys/KeyFunctionCatalogue.h"

#include "keys/KeyActionKinds.h"
#include "keys/KeyNames.h"

namespace {

// Language texts of the group names.
constexpr int kGroupLetters = 441;
constexpr int kGroupFunctionKeys = 442;
constexpr int kGroupNavigation = 443;
constexpr int kGroupModifiers = 444;
constexpr int kGroupNumericPad = 445;
constexpr int kGroupMedia = 446;

// Each media code paired with the language text of its label, in code order; MediaFunctionTexts
// hands this table out as a span.
constexpr MediaFunctionText kMediaTexts[] = {
    {232, 272}, {233, 235}, {234, 234}, {235, 236}, {236, 231}, {237, 232},
    {238, 230}, {239, 233}, {240, 271}, {241, 273}, {242, 270}, {243, 276},
    {244, 277}, {245, 275}, {246, 274}, {247, 279}, {248, 278}, {249, 252},
};

// Codes from here on have no fixed usage label and are found only through the catalogue.
constexpr int32_t kFirstMediaCode = 232;

// Media first as people use them: playback, volume, then the applications.
constexpr int32_t kMediaOrder[] = {238, 236, 237, 239, 234, 233, 235, 232, 240, 242, 249,
                                   241, 243, 244, 246, 245, 247, 248};

// The label is the prefix followed by the usage's fixed label: prefix "Num " and usage 89 give
// "Num 1".
KeyFunctionItem Usage(int32_t usage, TextView prefix = {})
{
    KeyFunctionItem item;
    item.value = usage;
    item.label = Text(prefix) + Text(UsageLabel(usage));
    return item;
}

void AddRange(KeyFunctionGroup& group, int32_t first, int32_t last, TextView prefix = {})
{
    for (int32_t usage = first; usage <= last; ++usage)
        group.items.push_back(Usage(usage, prefix));
}

std::vector<KeyFunctionGroup> Build()
{
    std::vector<KeyFunctionGroup> groups;

    KeyFunctionGroup letters{kGroupLetters, {}};
    AddRange(letters, 4, 29);
    AddRange(letters, 30, 39);
    AddRange(letters, 45, 49);
    AddRange(letters, 51, 56);
    groups.push_back(std::move(letters));

    KeyFunctionGroup functionKeys{kGroupFunctionKeys, {}};
    functionKeys.items.push_back(Usage(41));
    AddRange(functionKeys, 58, 69);
    AddRange(functionKeys, 70, 72);
    groups.push_back(std::move(functionKeys));

    KeyFunctionGroup navigation{kGroupNavigation, {}};
    for (const int32_t usage : {40, 42, 43, 44, 57, 101})
        navigation.items.push_back(Usage(usage));
    AddRange(navigation, 73, 82);
    groups.push_back(std::move(navigation));

    KeyFunctionGroup modifiers{kGroupModifiers, {}};
    AddRange(modifiers, 224, 230);
    modifiers.items.push_back(Usage(kFnKeyCode));
    groups.push_back(std::move(modifiers));

    KeyFunctionGroup pad{kGroupNumericPad, {}};
    pad.items.push_back(Usage(83));
    // Their own labels ("1", "Enter") are those of the main block's keys.
    AddRange(pad, 84, 99, u"Num ");
    groups.push_back(std::move(pad));

    KeyFunctionGroup media{kGroupMedia, {}};
    // Walks the display order and looks each code up in the text table, so a code missing from the
    // table adds no item; items get an empty label and their text id.
    for (const int32_t code : kMediaOrder) {
        for (const MediaFunctionText& m : kMediaTexts) {
            if (m.code == code)
                media.items.push_back(KeyFunctionItem{code, 0, 0, {}, m.text});
        }
    }
    groups.push_back(std::move(media));
    return groups;
}

} // namespace

std::span<const MediaFunctionText> MediaFunctionTexts()
{
    return kMediaTexts;
}

const std::vector<KeyFunctionGroup>& KeyFunctionCatalogue()
{
    // Built on the first call; later calls return the same vector.
    static const std::vector<KeyFunctionGroup> catalogue = Build();
    return catalogue;
}

bool IsKnownFunctionCode(int32_t code)
{
    // Codes 1 to 231 with a fixed label are known without a scan; anything else, such as the media
    // codes, must appear as a catalogue item.
    if (code > 0 && code < kFirstMediaCode && !UsageLabel(code).empty())
        return true;
    for (const KeyFunctionGroup& group : KeyFunctionCatalogue())
        for (const KeyFunctionItem& item : group.items)
            if (item.value == code)
                return true;
    return false;
}
