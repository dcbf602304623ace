/*
 * Decodes and reads initialization files. DecodeIniFile turns raw bytes into Text, and ForEachLine
 * splits that text into lines. FindIniValue walks the lines for one key. IniSection::Read walks
 * them once and keeps every key of a section for repeated lookups. ReadIniFile adds the
 * regular-file and size check, and ReadProfileString chains reading, lookup and CutToBuffer to
 * give a value with a fixed buffer size.
 */
#include "definitions/IniFile.h"

#include "base/AsciiCase.h"
#include "base/RegularFile.h"
#include "base/Trace.h"

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// Only spaces and tabs are stripped; CR and LF never reach here because ForEachLine has already
// split on them.
TextView Trim(TextView s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Quotes come off only when both ends hold the same quote character, so "a' or a lone " stays as
// written.
TextView Unquote(TextView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Reads two bytes per character, so a trailing odd byte is dropped; surrogate pairs are kept as
// two units.
Text DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    Text text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

// Calls line(view) for every line of content until it returns false.
template <typename F>
void ForEachLine(TextView content, F&& line)
{
    size_t start = 0;
    // Using <= instead of < means empty content still yields one empty line. A final line break
    // also yields a trailing empty line, which is harmless because empty lines are skipped.
    while (start <= content.size()) {
        size_t end = content.find_first_of(u"\r\n", start);
        if (end == TextView::npos)
            end = content.size();
        if (!line(content.substr(start, end - start)))
            return;
        if (end == content.size())
            return;
        // CR LF counts as one break and skips two characters. A lone CR or LF skips one, so
        // "a\r\rb" gives the lines "a", "", "b".
        start = end + ((content[end] == u'\r' && end + 1 < content.size() && content[end + 1] == u'\n') ? 2 : 1);
    }
}

} // namespace

// The UTF-16 marks are tested before the UTF-8 mark. Anything without a mark is taken as UTF-8.
Text DecodeIniFile(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return DecodeUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return DecodeUtf16(bytes.substr(2), true);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return Utf8ToText(bytes);
}

std::optional<Text> FindIniValue(TextView content, TextView section, TextView key)
{
    enum class Where { Before, Inside, After };
    Where where = Where::Before;
    std::optional<Text> value;
    // Lines before the first matching section are skipped. Inside it, the first line whose key
    // matches ends the walk, which gives first-wins for duplicate keys.
    ForEachLine(content, [&](TextView raw) {
        const TextView line = Trim(raw);
        if (line.empty() || line.front() == u';')
            return true;
        if (line.front() == u'[') {
            // The next section header after the matching one ends the search. So a later duplicate
            // of the same section is never read, and its keys cannot override the first section's.
            if (where == Where::Inside) {
                where = Where::After;
                return false;
            }
            const size_t close = line.find(u']');
            // A header without ']' takes the rest of the line as its name, so "[Main" matches
            // section "Main".
            const TextView name = Trim(line.substr(1, close == TextView::npos ? TextView::npos : close - 1));
            if (EqualsIgnoreAsciiCase(name, section))
                where = Where::Inside;
            return true;
        }
        if (where != Where::Inside)
            return true;
        const size_t equals = line.find(u'=');
        // With no '=' present, substr(0, npos) keeps the whole line as the key name.
        const TextView name = Trim(line.substr(0, equals));
        if (!EqualsIgnoreAsciiCase(name, key))
            return true;
        // A key line without '=' has an empty value.
        value = equals == TextView::npos ? Text() : Text(Unquote(Trim(line.substr(equals + 1))));
        return false;
    });
    return value;
}

IniSection IniSection::Read(TextView content, TextView section)
{
    // The same walk as FindIniValue, keeping every key instead of one.
    IniSection result;
    bool inside = false;
    // A single flag is enough here because, as in FindIniValue, the walk stops at the first header
    // after the matching section.
    ForEachLine(content, [&](TextView raw) {
        const TextView line = Trim(raw);
        if (line.empty() || line.front() == u';')
            return true;
        if (line.front() == u'[') {
            if (inside)
                return false;
            const size_t close = line.find(u']');
            inside = EqualsIgnoreAsciiCase(Trim(line.substr(1, close == TextView::npos ? TextView::npos : close - 1)), section);
            return true;
        }
        if (!inside)
            return true;
        const size_t equals = line.find(u'=');
        const TextView name = Trim(line.substr(0, equals));
        // try_emplace leaves an existing key untouched, so the first of duplicate keys wins,
        // matching FindIniValue's early stop.
        result.values_.try_emplace(AsciiLower(name),
            equals == TextView::npos ? Text() : Text(Unquote(Trim(line.substr(equals + 1)))));
        return true;
    });
    return result;
}

std::optional<Text> IniSection::Find(TextView key) const
{
    // The key is lower-cased the same way as at insertion, so "Color" finds a value stored under
    // "color".
    const auto found = values_.find(AsciiLower(key));
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

std::optional<Text> ReadIniFile(const std::string& path)
{
    std::string bytes;
    const FileRefusal refusal = ReadRegularFile(path, kMaxIniFileBytes, bytes);
    // A refused or missing file is traced and reads as absent; the caller cannot tell it from a
    // file that failed to decode.
    if (refusal != FileRefusal::None) {
        Trace("texts", "%s: %s", path.c_str(), DescribeFileRefusal(refusal));
        return std::nullopt;
    }
    return DecodeIniFile(bytes);
}

Text CutToBuffer(Text value, size_t bufferChars)
{
    if (bufferChars == 0)
        return {};
    // One character is reserved for the terminator: with bufferChars 4, "abcdef" becomes "abc".
    const size_t limit = bufferChars - 1;
    if (value.size() > limit) {
        size_t cut = limit;
        // If the last kept unit is a high surrogate, it is dropped too. With bufferChars 4 and a
        // high surrogate at index 2, the result is "ab".
        if (cut > 0 && value[cut - 1] >= 0xD800 && value[cut - 1] <= 0xDBFF)
            --cut;
        value.resize(cut);
    }
    return value;
}

Text ReadProfileString(const std::string& path, TextView section, TextView key, size_t bufferChars)
{
    // A zero buffer returns before the file is even read.
    if (bufferChars == 0)
        return {};
    const std::optional<Text> content = ReadIniFile(path);
    if (!content)
        return {};
    return CutToBuffer(FindIniValue(*content, section, key).value_or(Text()), bufferChars);
}
