/*
 * Matches an application id to a desktop entry in three passes of falling strictness. Each pass
 * runs over all entries before the next begins, so an exact desktop id anywhere wins over a suffix
 * match on an earlier entry.
 */
#include "profiles/AppNames.h"

#include "profiles/AppIds.h"

#include <filesystem>

namespace {

std::string DesktopId(const DesktopEntry& entry)
{
    std::string name = std::filesystem::path(entry.path).filename().string();
    constexpr std::string_view kSuffix = ".desktop";
    // A name that is only ".desktop" keeps it; "org.gnome.Nautilus.desktop" becomes
    // "org.gnome.Nautilus".
    if (name.size() > kSuffix.size() && name.ends_with(kSuffix))
        name.resize(name.size() - kSuffix.size());
    return name;
}

std::string ProgramName(const DesktopEntry& entry)
{
    const std::vector<Text> arguments = ExecArguments(entry.exec);
    if (arguments.empty())
        return {};
    return std::filesystem::path(TextToUtf8(arguments.front())).filename().string();
}

} // namespace

const DesktopEntry* EntryForApp(const std::vector<DesktopEntry>& entries, std::string_view id)
{
    if (id.empty())
        return nullptr;
    const std::string dotted = "." + std::string(id);
    // The unary plus turns each captureless lambda into a plain function pointer, giving the list
    // one element type.
    for (const auto& fits : {
             +[](const DesktopEntry& e, std::string_view i, const std::string&) { return SameAppId(DesktopId(e), i); },
             +[](const DesktopEntry& e, std::string_view, const std::string& d) {
                 const std::string desktopId = DesktopId(e);
                 // For "firefox", dotted is ".firefox": "org.mozilla.firefox" is longer and its
                 // last eight characters match. A desktop id of just "firefox" is not longer and
                 // is left to the first pass.
                 return desktopId.size() > d.size() && SameAppId(desktopId.substr(desktopId.size() - d.size()), d);
             },
             +[](const DesktopEntry& e, std::string_view i, const std::string&) { return SameAppId(ProgramName(e), i); },
         }) {
        for (const DesktopEntry& entry : entries) {
            if (fits(entry, id, dotted))
                return &entry;
        }
    }
    return nullptr;
}
