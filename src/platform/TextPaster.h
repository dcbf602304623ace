#pragma once

#include "base/Text.h"

#include <functional>
#include <memory>

enum class PasteResult {
    Typed,           // Ctrl+V went to the focused window
    OnClipboardOnly, // no X display to type into: the user pastes it
    Refused,         // the clipboard could not take the text
    Pending,         // the desktop is asked first; a failure comes later
};

// Types a text into the window that has the focus by way of the clipboard.
class TextPaster {
public:
    virtual ~TextPaster() = default;
    virtual PasteResult Paste(const Text& text) = 0;
    // Called whenever a paste answered Pending ends up on the clipboard only,
    // from the event loop. Pasters that answer at once never call it.
    virtual void SetLeftOnClipboard(std::function<void()> told) { (void)told; }
    // True while a paste still waits on the desktop; a paster that hands
    // over at once is never busy.
    virtual bool Busy() const { return false; }
};

// The desktop's clipboard, and Ctrl+V synthesised through XTest where the
// program runs on an X display. Ctrl and V go down at once, come up 100 ms
// later from the event loop (which meanwhile serves the target's clipboard
// request), and the clipboard is emptied 500 ms after that unless someone
// else has put something there. Keys that went down are released on every
// path, also when the paster is destroyed first or a new paste arrives.
// Without an X display the text stays on the clipboard.
class DesktopTextPaster final : public TextPaster {
public:
    DesktopTextPaster();
    ~DesktopTextPaster() override;
    DesktopTextPaster(const DesktopTextPaster&) = delete;
    DesktopTextPaster& operator=(const DesktopTextPaster&) = delete;

    PasteResult Paste(const Text& text) override;
    // True while keys are down or the clipboard waits to be emptied.
    bool Busy() const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};
