/*
 * Lists the applications installed for the desktop. XdgDataFolders orders the data folders,
 * InstalledApplications walks each one's applications folder, and ReadDesktopEntry loads each
 * .desktop file for ParseDesktopEntry. Files are named by a desktop id built from their path, and
 * the first folder holding an id hides later files with it. The parser reads only the main group,
 * takes the name that best matches the locale, and keeps an entry only when ExecArguments splits
 * its Exec line into arguments.
 */
#include "keys/DesktopEntries.h"

#include "base/RegularFile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace {

// Passed as the size limit to ReadRegularFile; an entry it refuses is skipped.
constexpr uint64_t kMaxEntryBytes = 64 * 1024;
// Deeper sub-folders of "applications" are not looked into.
constexpr int kMaxFolderDepth = 4;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // A trailing '\r' is dropped so CRLF files read like LF ones.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The escapes of a string value: \s \n \t \r \\ ; other backslashes stay.
std::string Unescape(std::string_view value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is copied as is; a\sb becomes "a b" and \x stays \x.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        switch (value[++i]) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default:
            out.push_back('\\');
            out.push_back(value[i]);
            break;
        }
    }
    return out;
}

// How well a key's "[lang_COUNTRY@MODIFIER]" suffix matches the locale: 0 for
// no suffix, -1 for another language.
int LocaleMatch(std::string_view suffix, std::string_view locale)
{
    if (suffix.empty())
        return 0;
    // The locale loses its encoding and modifier first: "zh_CN.UTF-8" gives "zh_CN", so suffix
    // "zh_CN" scores 2, "zh" 1 and "en" -1. A suffix with its own "@" part never matches.
    const std::string_view wanted = locale.substr(0, locale.find_first_of(".@"));
    if (suffix == wanted)
        return 2;
    if (suffix == wanted.substr(0, wanted.find('_')))
        return 1;
    return -1;
}

bool IsTrue(std::string_view value)
{
    return value == "true";
}

std::string DesktopId(const std::filesystem::path& relative)
{
    std::string id;
    // Joins the path parts with dashes: kde/foo.desktop under the applications folder gives
    // "kde-foo.desktop".
    for (const auto& part : relative) {
        if (!id.empty())
            id.push_back('-');
        id += part.string();
    }
    return id;
}

bool NameLess(const DesktopEntry& a, const DesktopEntry& b)
{
    // Only ASCII letters are folded, so their case is ignored while other characters compare by
    // code unit.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
        [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
}

} // namespace

bool ParseDesktopEntry(std::string_view bytes, std::string_view locale, DesktopEntry& entry)
{
    // The entry is reset first; exec and icon stay filled even when the result is false.
    entry = DesktopEntry{};
    bool inMain = false;
    bool sawMain = false;
    bool application = false;
    bool hidden = false;
    // Starting below every score means the first Name without a suffix, or with a matching one, is
    // taken; a later one replaces it only with a strictly better match.
    int nameMatch = -1;
    std::string name;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view line = Trim(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Only the first group may be the main one; later ones are actions.
            inMain = !sawMain && line == "[Desktop Entry]";
            sawMain = true;
            continue;
        }
        // When the first group is not [Desktop Entry], no key is read at all, and the entry is
        // refused for lacking a type.
        if (!inMain)
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        std::string_view suffix;
        if (const size_t open = key.find('['); open != std::string_view::npos && key.back() == ']') {
            suffix = key.substr(open + 1, key.size() - open - 2);
            key = key.substr(0, open);
        }
        if (key == "Name") {
            const int match = LocaleMatch(suffix, locale);
            if (match > nameMatch) {
                nameMatch = match;
                name = Unescape(value);
            }
        } else if (!suffix.empty()) {
            // Localized forms of keys other than Name are skipped, so they cannot override the
            // plain values.
            continue;
        } else if (key == "Type") {
            application = value == "Application";
        } else if (key == "Exec") {
            entry.exec = Utf8ToText(Unescape(value));
        } else if (key == "Icon") {
            entry.icon = Utf8ToText(Unescape(value));
        } else if (key == "NoDisplay" || key == "Hidden") {
            // Either key set to exactly "true" hides the entry, in whatever order the keys come.
            hidden = hidden || IsTrue(value);
        }
    }
    entry.name = Utf8ToText(name);
    return application && !hidden && !entry.name.empty() && !ExecArguments(entry.exec).empty();
}

// Splits on spaces and tabs outside quotes, drops field codes and turns "%%" into a literal
// percent. An unclosed quote, a trailing "%" or an unknown code empties the whole result, which
// ParseDesktopEntry treats as no program. For app --x "a b" %U the result is app, --x and a b.
std::vector<Text> ExecArguments(TextView exec)
{
    std::vector<Text> arguments;
    Text current;
    bool inWord = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char16_t c = exec[i];
        if (c == u' ' || c == u'\t') {
            if (inWord)
                arguments.push_back(std::move(current));
            current.clear();
            inWord = false;
            continue;
        }
        if (c == u'"') {
            // A quoted argument: \" \` \$ \\ stand for the character itself.
            inWord = true;
            bool closed = false;
            for (++i; i < exec.size(); ++i) {
                if (exec[i] == u'"') {
                    closed = true;
                    break;
                }
                if (exec[i] == u'\\' && i + 1 < exec.size())
                    ++i;
                current.push_back(exec[i]);
            }
            if (!closed)
                return {};
            continue;
        }
        if (c == u'%') {
            if (i + 1 == exec.size())
                return {};
            // A field code alone starts no argument, so a separate %f adds nothing, while "" adds
            // an empty argument because the quote sets inWord.
            const char16_t code = exec[++i];
            if (code == u'%') {
                current.push_back(u'%');
                inWord = true;
            } else if (Text(u"fFuUdDnNickvm").find(code) == Text::npos) {
                return {};
            }
            continue;
        }
        current.push_back(c);
        inWord = true;
    }
    if (inWord)
        arguments.push_back(std::move(current));
    return arguments;
}

// Keeps only absolute folders, each once and in order. The data home comes first, or
// HOME/.local/share when it is unset or empty. Then each colon-separated data folder follows, or
// /usr/local/share and /usr/share when that list is unset or empty.
std::vector<std::string> XdgDataFolders(const char* dataHome, const char* dataDirs, const char* home)
{
    std::vector<std::string> folders;
    const auto add = [&](std::string_view folder) {
        if (!folder.empty() && folder.front() == '/'
            && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.emplace_back(folder);
    };
    if (dataHome && *dataHome)
        add(dataHome);
    else if (home && *home == '/')
        add(std::string(home) + "/.local/share");
    std::string_view dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        add(dirs.substr(0, colon));
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    }
    return folders;
}

bool ReadDesktopEntry(const std::string& path, std::string_view locale, DesktopEntry& entry)
{
    std::string bytes;
    if (ReadRegularFile(path, kMaxEntryBytes, bytes) != FileRefusal::None)
        return false;
    if (!ParseDesktopEntry(bytes, locale, entry))
        return false;
    // The path is set only on success, after parsing has reset the entry.
    entry.path = path;
    return true;
}

std::vector<DesktopEntry> InstalledApplications(const std::vector<std::string>& dataFolders, std::string_view locale)
{
    namespace fs = std::filesystem;
    std::set<std::string> seen;
    std::vector<DesktopEntry> entries;
    for (const std::string& folder : dataFolders) {
        const fs::path root = fs::path(folder) / "applications";
        std::error_code error;
        // An error opening or advancing the walk ends that folder only; sub-folders without
        // permission are skipped.
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            // Files at depth 4 are still read, but folders at that depth are not entered.
            if (it.depth() >= kMaxFolderDepth)
                it.disable_recursion_pending();
            if (it->path().extension() != ".desktop")
                continue;
            // The first folder that has an id decides, shown or not.
            if (!seen.insert(DesktopId(it->path().lexically_relative(root))).second)
                continue;
            DesktopEntry entry;
            if (ReadDesktopEntry(it->path().string(), locale, entry))
                entries.push_back(std::move(entry));
        }
    }
    // The sort is stable, so entries with equal names keep their folder order.
    std::stable_sort(entries.begin(), entries.end(), NameLess);
    return entries;
}
