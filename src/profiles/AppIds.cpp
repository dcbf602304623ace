/*
 * Keeps profile application ids in one form: trimmed of ASCII space, compared ignoring ASCII case
 * and checked against limits before joining a list. ParseAppIds applies the same trim and check to
 * each stored line, so its result only holds ids CheckAppId accepts, and JoinAppIds writes them
 * back one a line.
 */
#include "profiles/AppIds.h"

#include <algorithm>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Only ASCII letters change; bytes of UTF-8 sequences pass unchanged, so non-ASCII letters compare
// exactly.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string TrimAppId(std::string_view id)
{
    while (!id.empty() && IsSpace(id.front()))
        id.remove_prefix(1);
    while (!id.empty() && IsSpace(id.back()))
        id.remove_suffix(1);
    return std::string(id);
}

bool SameAppId(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// The order decides which problem is reported: a repeated id on a full list reports AlreadyListed.
// The unsigned cast keeps UTF-8 bytes, negative as signed char, from counting as control
// characters.
AppIdCheck CheckAppId(std::string_view id, const std::vector<std::string>& listed)
{
    if (id.empty())
        return AppIdCheck::Empty;
    if (id.size() > kMaxAppIdBytes)
        return AppIdCheck::TooLong;
    if (std::any_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return AppIdCheck::ControlChar;
    if (std::any_of(listed.begin(), listed.end(), [&](const std::string& other) { return SameAppId(id, other); }))
        return AppIdCheck::AlreadyListed;
    if (listed.size() >= kMaxAppsPerProfile)
        return AppIdCheck::ListFull;
    return AppIdCheck::Ok;
}

std::vector<std::string> ParseAppIds(TextView stored)
{
    const std::string utf8 = TextToUtf8(stored);
    std::vector<std::string> ids;
    size_t start = 0;
    // The test uses <= so the text after the last line break is read too; "a\nb\n" gives "a", "b"
    // and an empty line that the Empty check drops.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        std::string id = TrimAppId(std::string_view(utf8).substr(start, end - start));
        if (CheckAppId(id, ids) == AppIdCheck::Ok)
            ids.push_back(std::move(id));
        start = end + 1;
    }
    return ids;
}

Text JoinAppIds(const std::vector<std::string>& ids)
{
    std::string joined;
    for (const std::string& id : ids) {
        if (!joined.empty())
            joined += '\n';
        joined += id;
    }
    return Utf8ToText(joined);
}
