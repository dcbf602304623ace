/*
 * Finds the program's folders from the environment and /proc, and builds folder trees with mkdir
 * one path component at a time; paths stay '/'-joined texts, and folder results end in '/'.
 */
#include "platform/Folders.h"

#include "base/Format.h"
#include "platform/ProductNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives "" for an unset or relative variable, otherwise the value with a '/' added when it has
// none, e.g. HOME=/home/u gives "/home/u/"; the value[0] check also keeps back() off an empty
// text.
Text EnvFolder(const char* name)
{
    const char* value = std::getenv(name);
    // The XDG base-directory rules ignore relative values.
    if (value == nullptr || value[0] != '/')
        return Text();
    Text folder = Utf8ToText(value);
    if (folder.back() != u'/')
        folder.push_back(u'/');
    return folder;
}

// An entry that already exists counts as success even when it is a file; IsFolder decides that
// afterwards.
bool MakeFolder(const Text& path)
{
    return ::mkdir(TextToUtf8(path).c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace

Text GetModuleFolder()
{
    char buffer[PATH_MAX];
    // readlink does not terminate the buffer; n counts the bytes, and an error or empty link falls
    // back to "./".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return u"./";
    std::string path(buffer, static_cast<size_t>(n));
    // Keeps everything up to and including the last '/', e.g. "/opt/x/bin/app" becomes
    // "/opt/x/bin/".
    path.erase(path.rfind('/') + 1);
    return Utf8ToText(path);
}

Text GetUserDataFolder()
{
    Text base = EnvFolder("XDG_DATA_HOME");
    if (base.empty()) {
        const Text home = EnvFolder("HOME");
        if (!home.empty())
            base = home + u".local/share/";
    }
    return base + FormatText(u"%s Files/", kBrandFolderWord);
}

bool IsFolder(const Text& path)
{
    struct stat st {};
    return ::stat(TextToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolderTree(const Text& path)
{
    if (path.empty())
        return false;
    if (IsFolder(path))
        return true;
    Text target = path;
    while (target.size() > 1 && target.back() == u'/')
        target.pop_back();
    // Every proper prefix ending before a '/' is created in order; the root
    // (the text before the first '/') is never created.
    for (size_t slash = target.find(u'/', 1); slash != Text::npos; slash = target.find(u'/', slash + 1))
        MakeFolder(target.substr(0, slash));
    return MakeFolder(target) && IsFolder(target);
}
