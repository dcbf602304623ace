/*
 * Turns the autostart setting into the presence of one XDG desktop entry. SetAutostart writes the
 * entry through a temporary file and a rename, or deletes it, and IsAutostartEnabled checks that a
 * regular file stands there. The entry's Exec line holds the program path as QuoteExec quotes it,
 * followed by --hidden.
 */
#include "platform/Autostart.h"

#include "platform/Folders.h"
#include "platform/ProductNames.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

// Exec values quote arguments that hold spaces or reserved characters, and
// escape the characters that stay special inside quotes.
std::string QuoteExec(const std::string& raw)
{
    // '%' starts a field code in Exec values.
    std::string path;
    for (char c : raw) {
        path += c;
        if (c == '%')
            path += '%';
    }
    // A path without reserved characters goes in bare, with only its '%' doubled.
    if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos)
        return path;
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The desktop entry format itself unescapes backslashes once more.
    std::string escaped;
    // The path /x$y z becomes "/x\$y z" when quoted and then "/x\\$y z" here, which the entry
    // parser reads back as the quoted form.
    for (char c : quoted) {
        escaped += c;
        if (c == '\\')
            escaped += '\\';
    }
    return escaped;
}

} // namespace

XdgAutostart::XdgAutostart(std::string autostartFolder, std::string programPath)
    : folder_(std::move(autostartFolder)), program_(std::move(programPath))
{
}

std::string XdgAutostart::DefaultFolder()
{
    // Only an absolute XDG_CONFIG_HOME or HOME counts; with neither, the folder is relative to the
    // working directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/autostart";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.config/autostart";
    return ".config/autostart";
}

std::string XdgAutostart::EntryPath() const
{
    return folder_ + "/" + TextToUtf8(kProductName) + ".desktop";
}

std::string XdgAutostart::EntryText(const std::string& programPath)
{
    const std::string name = TextToUtf8(kProductName);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" + name + "\n"
           "Comment=Keyboard configuration utility\n"
           // At login the program starts in the tray.
           "Exec=" + QuoteExec(programPath) + " --hidden\n"
           "Icon=orva87\n"
           "Terminal=false\n"
           "Categories=Settings;HardwareSettings;\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void XdgAutostart::SetAutostart(bool enabled)
{
    const std::string path = EntryPath();
    if (!enabled) {
        // The result is ignored, so a missing entry leaves autostart off as asked.
        std::remove(path.c_str());
        return;
    }
    if (!CreateFolderTree(Utf8ToText(folder_)))
        return;
    // The entry is written beside its final name and renamed over it, so a session never reads a
    // half-written file, and any failure leaves the previous entry as it was.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        out << EntryText(program_);
        if (!out.flush()) {
            std::remove(temp.c_str());
            return;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        std::remove(temp.c_str());
}

bool XdgAutostart::IsAutostartEnabled()
{
    struct stat st {};
    return ::stat(EntryPath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
