/*
 * Compares dotted version texts part by part as numbers, checks that a fetched text can be a
 * version, and turns a keyboard's raw firmware number into a comparable decimal value.
 */
#include "update/Versions.h"

#include "base/Format.h"
#include "base/Numbers.h"

#include <vector>

namespace {

// Example: "1.2.3" gives "1", "2", "3"; an empty text gives one empty part, and a trailing dot
// adds an empty last part.
std::vector<TextView> SplitAtDots(TextView text)
{
    std::vector<TextView> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find(u'.', start);
        if (dot == TextView::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

} // namespace

// Parts compare as numbers, not as text: "5.10.0" against "5.9.0" finds the published 10 greater
// than 9. A differing part count is reported before any part is compared.
int CompareVersions(TextView local, TextView published)
{
    const std::vector<TextView> localParts = SplitAtDots(local);
    const std::vector<TextView> publishedParts = SplitAtDots(published);
    if (localParts.size() != publishedParts.size())
        return kVersionPartsDiffer;
    for (size_t i = 0; i < localParts.size(); ++i) {
        const int32_t l = DecimalToInt(localParts[i]);
        const int32_t p = DecimalToInt(publishedParts[i]);
        if (p > l)
            return kPublishedNewer;
        if (l > p)
            return kLocalNewer;
    }
    return kVersionsEqual;
}

bool IsUsableVersionText(TextView text)
{
    return !text.empty() && text.size() <= kMaxVersionTextLength;
}

int32_t FirmwareVersionFromRaw(int32_t raw)
{
    // The raw value's hex digits are read as a decimal number: 0x0203 becomes "203" and then 203.
    return DecimalToInt(FormatText(u"%x", static_cast<uint32_t>(raw)));
}
