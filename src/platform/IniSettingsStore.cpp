/*
 * Keeps integer and string settings in a flat name=value file. Every read reopens and parses the
 * whole file. Every write reads it, changes the entry and rewrites the file through a temporary.
 * Open sorts the file into opened, missing or denied, and ReadOpened turns those into a value,
 * into creating a file that holds only a "[settings]" header, or into no value. Section headers
 * and comment lines are skipped on reading and are not written back.
 */
#include "platform/IniSettingsStore.h"

#include "base/Numbers.h"
#include "platform/Folders.h"
#include "platform/ProductNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Strips spaces, tabs and '\r', so CRLF files parse like LF ones; a blank line gives "".
std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A path without any '/' lies in the working folder ".".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

IniSettingsStore::IniSettingsStore(std::string path) : path_(std::move(path)) {}

std::string IniSettingsStore::DefaultPath()
{
    std::string base;
    // A relative XDG_CONFIG_HOME or HOME is ignored; with neither of them the path stays relative
    // to the working folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.config";
    else
        base = ".config";
    return base + "/" + TextToUtf8(kBrandFolderWord) + "/settings.ini";
}

IniSettingsStore::OpenResult IniSettingsStore::Open(Entries& entries) const
{
    entries.clear();
    struct stat st {};
    // Only a missing entry counts as Missing; any other stat failure, such as no search right on a
    // parent folder, is Denied.
    if (::stat(path_.c_str(), &st) != 0)
        return errno == ENOENT ? OpenResult::Missing : OpenResult::Denied;
    if (!S_ISREG(st.st_mode))
        return OpenResult::Denied;
    // The store is opened for reading and writing, like a key opened with all
    // access: a store the user can't write counts as one that can't be opened.
    if (::access(path_.c_str(), R_OK | W_OK) != 0)
        return OpenResult::Denied;
    std::ifstream in(path_, std::ios::binary);
    if (!in)
        return OpenResult::Denied;
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[')
            continue;
        // Splits at the first '=', so a value may contain '=': "a = b=c" gives name "a" and value
        // "b=c". Duplicate names are all kept.
        const size_t eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        entries.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
    return OpenResult::Opened;
}

bool IniSettingsStore::Create() const
{
    if (!CreateFolderTree(Utf8ToText(FolderOf(path_))))
        return false;
    // O_EXCL lets only one creator write the header; a file that appeared in the meantime counts
    // as success, and the new file is readable only by its owner.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    const char header[] = "[settings]\n";
    const bool ok = ::write(fd, header, sizeof header - 1) == static_cast<ssize_t>(sizeof header - 1);
    ::close(fd);
    return ok;
}

bool IniSettingsStore::Save(const Entries& entries) const
{
    std::ostringstream text;
    text << "[settings]\n";
    for (const auto& [name, value] : entries)
        text << name << '=' << value << '\n';
    const std::string body = text.str();
    // The temporary sits beside the store, so rename stays on one file system and swaps the store
    // in one step; readers see either the old file or the new one.
    const std::string temp = path_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << body;
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    // On failure the temporary is removed and the old store stays as it was.
    if (std::rename(temp.c_str(), path_.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// The first entry with the name wins, and a store that opens but lacks the name reads 0. A missing
// or denied store gives no value, and created reports whether a missing store was made just now.
std::optional<int32_t> IniSettingsStore::ReadOpened(const Text& name, bool& created)
{
    created = false;
    Entries entries;
    switch (Open(entries)) {
    case OpenResult::Opened: {
        const std::string key = TextToUtf8(name);
        for (const auto& [n, v] : entries) {
            if (n == key)
                return DecimalToInt(Utf8ToText(v));
        }
        return 0;
    }
    case OpenResult::Missing:
        created = Create();
        return std::nullopt;
    case OpenResult::Denied:
        break;
    }
    return std::nullopt;
}

int32_t IniSettingsStore::ReadSettingInt(const Text& name)
{
    bool created = false;
    return ReadOpened(name, created).value_or(0);
}

int32_t IniSettingsStore::ReadLanguageSetting()
{
    bool created = false;
    if (const auto value = ReadOpened(u"LCID", created))
        return *value;
    // A store created just now reads 0; a denied store, or a missing one that could not be
    // created, gives the fixed fallback 2052.
    return created ? 0 : 2052;
}

void IniSettingsStore::WriteSettingString(const Text& name, const Text& value)
{
    Entries entries;
    // Writes go only to an existing store that can be read and written; a missing store is not
    // created here.
    if (Open(entries) != OpenResult::Opened)
        return;
    const std::string key = TextToUtf8(name);
    // Line breaks would split the value into a second entry.
    std::string text = TextToUtf8(value);
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    bool replaced = false;
    // Every entry with that name gets the value, so duplicates stay alike.
    for (auto& [n, v] : entries) {
        if (n == key) {
            v = text;
            replaced = true;
        }
    }
    if (!replaced)
        entries.emplace_back(key, text);
    // Save's result is dropped; a failed write leaves the previous file in place.
    Save(entries);
}

void IniSettingsStore::WriteLanguageSetting(int32_t id)
{
    WriteSettingString(u"LCID", IntToText(id));
}
