/*
 * Builds default names that avoid names already in use, and checks names against kForbiddenWords.
 */
#include "store/RecordNames.h"

#include "base/Format.h"

#include <algorithm>

namespace {

constexpr int kLastUniqueNumber = 1000;

} // namespace

Text MakeUniqueName(TextView base, std::span<const Text> taken)
{
    Text name;
    for (int n = 1; n <= kLastUniqueNumber; ++n) {
        // Example: base "Profile" with "Profile 1" and "Profile 2" taken gives "Profile 3". The
        // comparison is exact and case-sensitive.
        name = FormatText(u"%s %d", base, n);
        if (std::find(taken.begin(), taken.end(), name) == taken.end())
            return name;
    }
    return name;
}

bool ContainsForbiddenWord(TextView name)
{
    Text lower(name);
    // Only ASCII A to Z is lowered; every other character is compared as it is.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return std::any_of(kForbiddenWords.begin(), kForbiddenWords.end(),
                       [&lower](TextView word) { return lower.find(word) != Text::npos; });
}
