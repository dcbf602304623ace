#pragma once

#include "base/Text.h"
#include "store/ProfileRecords.h"

#include <cstdint>
#include <vector>

class ProfileDatabase;

enum class PasteOutcome {
    Pasted,          // typed into the focused window, clipboard emptied again
    LeftOnClipboard, // no way to type here (no X display): the user pastes it
    Failed,          // the clipboard refused the text
    Pending,         // the desktop is asked first; LeftOnClipboard may follow
};

// What the PC-side key actions need of the desktop. Every call reports
// failure by its result; none may throw.
class OtherActionServices {
public:
    virtual ~OtherActionServices() = default;
    // Starts the program detached; never waits for it.
    virtual bool LaunchProgram(const Text& path) = 0;
    // Starts a program with arguments (an application's command) detached.
    virtual bool LaunchCommand(const std::vector<Text>& command) = 0;
    // Hands the address to the desktop's URL handler.
    virtual bool OpenAddress(const Text& address) = 0;
    // Puts the text on the clipboard, types Ctrl+V into the focused window and
    // empties the clipboard; no modifier stays held on any path.
    virtual PasteOutcome PasteText(const Text& text) = 0;
    // Tells the user that the text waits on the clipboard to be pasted.
    virtual void TellPasteByHand() = 0;
    // Makes the profile the key page's current one and shows its keys.
    virtual void ShowProfile(int32_t profile) = 0;
};

// The address a web-page action opens: an address with a scheme ("https://",
// "mailto:") as typed; otherwise "www." goes in front unless the text holds
// "www." already, and "http://" in front of that, as a browser's address bar
// would. Surrounding white space is dropped; empty stays empty.
Text WebAddressToOpen(TextView typed);

// Whether the typed text is a web address a key may open: with a scheme
// ("https://host/...", "mailto:name@host"), or a host name with a dot or
// "localhost", optionally with a port and a path, and no white space inside.
bool IsWebAddress(TextView typed);

// A program key's parameter names either an executable or an application's
// desktop entry (a path ending in ".desktop"), whose command is run.
bool IsDesktopEntryPath(TextView parameter);

// Carries out the PC-side actions the keyboard reports by their id. Tells the
// user once per run of the program that a text waits on the clipboard.
class OtherActionRunner {
public:
    explicit OtherActionRunner(OtherActionServices& services) : services_(services) {}

    // Looks the id up; an id without a row does nothing. A switch to a profile
    // that does not exist (any more) does nothing either.
    void Run(ProfileDatabase& db, int32_t id);
    void Run(const KeyOtherData& data, bool profileExists = true);
    // A text could not be typed and waits on the clipboard, found out now or
    // later, when the desktop answered.
    void LeftOnClipboard();

private:
    bool Launch(const Text& parameter);

    OtherActionServices& services_;
    bool toldAboutClipboard_ = false;
};
