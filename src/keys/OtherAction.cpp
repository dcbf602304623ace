/*
 * Checks and prepares what the PC-side key actions carry, then carries the actions out through
 * OtherActionServices. IsWebAddress and WebAddressToOpen share the trimming and scheme rules;
 * OtherActionRunner reads an action's row from the profile database, checks a switch target
 * exists, and dispatches on the kind to launch, open, paste or switch. Failures are only traced,
 * never thrown, and the runner remembers whether it already told the user about text waiting on
 * the clipboard.
 */
#include "keys/OtherAction.h"

#include "base/Numbers.h"
#include "base/Trace.h"
#include "keys/DesktopEntries.h"
#include "keys/KeyActionKinds.h"
#include "store/ProfileDatabase.h"

namespace {

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsSchemeChar(char16_t c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// "scheme://" anywhere a scheme may stand, or a mailto: address. A bare
// "host:port" is not taken for a scheme.
bool HasScheme(TextView address)
{
    // mailto: is matched without regard to case and counts as a scheme even though it has no
    // "://".
    if (address.size() >= 7 && EqualsIgnoreAsciiCase(address.substr(0, 7), u"mailto:"))
        return true;
    const size_t colon = address.find(u"://");
    // Without "://" there is no scheme, so "localhost:8080" stays a host with a port; the scheme
    // must start with a letter.
    if (colon == TextView::npos || colon == 0 || !IsAsciiLetter(address[0]))
        return false;
    for (size_t i = 1; i < colon; ++i)
        if (!IsSchemeChar(address[i]))
            return false;
    return true;
}

TextView Trimmed(TextView typed)
{
    size_t first = 0;
    size_t last = typed.size();
    while (first < last && IsSpace(typed[first]))
        ++first;
    while (last > first && IsSpace(typed[last - 1]))
        --last;
    return typed.substr(first, last - first);
}

bool IsHostChar(char16_t c)
{
    // Any code unit from 0x80 up passes, so non-ASCII host names are accepted as typed.
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c >= 0x80;
}

} // namespace

bool IsWebAddress(TextView typed)
{
    TextView address = Trimmed(typed);
    if (address.empty())
        return false;
    // After trimming, any space or control character left inside rejects the address.
    for (const char16_t c : address)
        if (IsSpace(c) || c < 0x20)
            return false;
    if (address.size() > 7 && EqualsIgnoreAsciiCase(address.substr(0, 7), u"mailto:"))
        return address.find(u'@', 7) != TextView::npos;
    if (HasScheme(address))
        address.remove_prefix(address.find(u"://") + 3);
    // The host ends where the port, path, query or fragment begins; user
    // names ("user@host") are not taken.
    const size_t end = address.find_first_of(u":/?#");
    const TextView host = address.substr(0, end);
    // Only the host is checked from here on; it may not start with '.' or '-' nor end with '.'.
    if (host.empty() || host.front() == u'.' || host.back() == u'.' || host.front() == u'-')
        return false;
    for (const char16_t c : host)
        if (!IsHostChar(c))
            return false;
    if (host.find(u"..") != TextView::npos)
        return false;
    // "intranet" fails for lack of a dot, while "localhost" and "localhost:3000" pass.
    if (host.find(u'.') == TextView::npos && !EqualsIgnoreAsciiCase(host, u"localhost"))
        return false;
    // A port must be 1 to 5 digits: "example.com:" and "example.com:123456" both fail,
    // "example.com:8080/x" passes.
    if (end != TextView::npos && address[end] == u':') {
        const TextView rest = address.substr(end + 1);
        const size_t portEnd = rest.find_first_of(u"/?#");
        const TextView port = rest.substr(0, portEnd);
        if (port.empty() || port.size() > 5)
            return false;
        for (const char16_t c : port)
            if (c < u'0' || c > u'9')
                return false;
    }
    return true;
}

bool IsDesktopEntryPath(TextView parameter)
{
    constexpr TextView suffix = u".desktop";
    return parameter.size() > suffix.size() && parameter.substr(parameter.size() - suffix.size()) == suffix;
}

Text WebAddressToOpen(TextView typed)
{
    const TextView address = Trimmed(typed);
    if (address.empty() || HasScheme(address))
        return Text(address);
    Text result = u"http://";
    if (address.find(u"www.") == TextView::npos)
        result += u"www.";
    result += address;
    return result;
}

// The switch target is looked up here so Run(data, profileExists) can refuse a profile whose row
// is gone.
void OtherActionRunner::Run(ProfileDatabase& db, int32_t id)
{
    KeyOtherData data;
    data.id = id;
    db.GetKeyOtherData(id, data.description, data.parameter, data.type);
    bool profileExists = true;
    if (data.type == kKeySwitchProfile) {
        Text name;
        profileExists = db.GetProfileName(DecimalToInt(data.parameter), name);
    }
    Run(data, profileExists);
}

// An empty parameter fails at once; a ".desktop" path runs the entry's Exec line split into
// arguments, any other path is launched directly.
bool OtherActionRunner::Launch(const Text& parameter)
{
    if (parameter.empty())
        return false;
    if (!IsDesktopEntryPath(parameter))
        return services_.LaunchProgram(parameter);
    // The entry is read when the key is pressed: an application updated since
    // the key was assigned starts the way it starts now.
    DesktopEntry entry;
    if (!ReadDesktopEntry(TextToUtf8(parameter), {}, entry))
        return false;
    return services_.LaunchCommand(ExecArguments(entry.exec));
}

void OtherActionRunner::LeftOnClipboard()
{
    // The flag lives in the runner, so the notice appears once for its lifetime however many
    // pastes fall back to the clipboard.
    if (!toldAboutClipboard_) {
        toldAboutClipboard_ = true;
        services_.TellPasteByHand();
    }
}

void OtherActionRunner::Run(const KeyOtherData& data, bool profileExists)
{
    switch (data.type) {
    case kKeyLaunchProgram:
        if (!Launch(data.parameter))
            Trace("keys", "action %d: could not start \"%s\"", data.id, TextToUtf8(data.parameter).c_str());
        break;
    case kKeyOpenWebPage: {
        // The address comes from the description, not the parameter, and is completed the same way
        // a browser's address bar would.
        const Text address = WebAddressToOpen(data.description);
        if (address.empty() || !services_.OpenAddress(address))
            Trace("keys", "action %d: could not open \"%s\"", data.id, TextToUtf8(address).c_str());
        break;
    }
    case kKeyPasteText:
        // An empty text is not pasted at all, so the clipboard is left untouched.
        if (data.description.empty())
            break;
        switch (services_.PasteText(data.description)) {
        case PasteOutcome::Pasted:
            break;
        case PasteOutcome::LeftOnClipboard:
            Trace("keys", "action %d: no keys can be sent, the text waits on the clipboard", data.id);
            LeftOnClipboard();
            break;
        case PasteOutcome::Failed:
            Trace("keys", "action %d: the clipboard refused the text", data.id);
            break;
        // Nothing to do yet; if the desktop later reports the text could not be typed,
        // LeftOnClipboard is called from there.
        case PasteOutcome::Pending:
            break;
        }
        break;
    case kKeySwitchProfile: {
        const int32_t profile = DecimalToInt(data.parameter);
        // The target must be a positive number and an existing profile; anything else is only
        // traced.
        if (profile > 0 && profileExists)
            services_.ShowProfile(profile);
        else
            Trace("keys", "action %d: no profile %d to switch to", data.id, profile);
        break;
    }
    default:
        // Kind 0 is an unassigned action and is ignored without a trace.
        if (data.type != 0)
            Trace("keys", "action %d: unknown kind %d", data.id, data.type);
        break;
    }
}
