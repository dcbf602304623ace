#pragma once

#include "base/Text.h"

#include <chrono>
#include <functional>
#include <memory>

// A passing note to the user that takes the focus from no window.
class DesktopNotice {
public:
    virtual ~DesktopNotice() = default;
    // Shows the note. When nobody shows it, `unanswered` runs instead: at once
    // without a session bus, otherwise later from the event loop.
    virtual void Show(const Text& summary, const Text& body, std::function<void()> unanswered) = 0;
    // True while a note shown is not yet answered.
    virtual bool Busy() const { return false; }
};

// The desktop's notification service (org.freedesktop.Notifications on the
// session bus), under the program's application id and icon. A missing
// service, an error or no answer within `answerTime` counts as unanswered,
// with a trace line. Answers arriving after the notice is destroyed are
// dropped.
class BusNotice final : public DesktopNotice {
public:
    explicit BusNotice(std::chrono::milliseconds answerTime = std::chrono::seconds(5));
    ~BusNotice() override;
    BusNotice(const BusNotice&) = delete;
    BusNotice& operator=(const BusNotice&) = delete;

    void Show(const Text& summary, const Text& body, std::function<void()> unanswered) override;
    bool Busy() const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};
