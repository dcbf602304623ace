#pragma once

#include "platform/TextPaster.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct PortalTimes {
    // CreateSession and SelectDevices: the portal answers by itself.
    std::chrono::milliseconds answer = std::chrono::seconds(10);
    // Start: the desktop may ask the user first.
    std::chrono::milliseconds confirm = std::chrono::seconds(120);
};

// Types texts through the desktop's RemoteDesktop portal
// (org.freedesktop.portal.RemoteDesktop on the session bus), the way keys can
// be synthesised on Wayland. The first paste opens a keyboard session:
// CreateSession, SelectDevices (keyboard, kept until revoked, with the kept
// restore token) and Start, each answered by the Response signal of its
// request; the session stays open for later pastes. Start's restore token is
// kept in a file, so the desktop asks the user once and not at every key. A
// refusal while a kept token was offered drops the token and asks once more.
//
// The text goes as keysyms, character by character (each key pressed and
// released at once), not as Ctrl+V: the key action fires while another
// application has the focus, and a Wayland client without the focus cannot
// set the clipboard, so Ctrl+V would paste what was there before. The
// desktop's key map decides which characters it can produce.
//
// Everything runs asynchronously on the event loop. Texts pasted while the
// session opens wait for it. Where the portal is missing, fails, refuses or
// does not answer in time, the waiting text is put on the clipboard (only
// the latest when several waited) and the LeftOnClipboard callback runs. A
// refusal by the user holds for the rest of the run: later pastes go to the
// clipboard at once. Every failure leaves a trace line.
class PortalTextPaster final : public TextPaster {
public:
    explicit PortalTextPaster(std::string tokenPath = DefaultTokenPath(), PortalTimes times = {});
    ~PortalTextPaster() override;
    PortalTextPaster(const PortalTextPaster&) = delete;
    PortalTextPaster& operator=(const PortalTextPaster&) = delete;

    PasteResult Paste(const Text& text) override;
    void SetLeftOnClipboard(std::function<void()> told) override;
    // True while the session opens with texts waiting or key calls are not
    // yet answered.
    bool Busy() const override;

    // "portal-restore-token" in the user data folder.
    static std::string DefaultTokenPath();

private:
    class Session;
    std::unique_ptr<Session> session_;
};
