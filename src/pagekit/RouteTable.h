#pragma once

#include "ui/Types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Where the main window's control notifications and window messages go. Each
// (control id, notification code) pair and each window message has at most
// one owner: the controller itself or one page module. A second owner of a
// pair is refused and remembered, and the controller refuses to start with
// any refusal, so two pages can never both think they handle a click.
class RouteTable {
public:
    // A route whose code is kAnyCode takes every notification of the id.
    static constexpr int kAnyCode = -1;

    using ControlHandler = std::function<LResult(int id, int code, WParam, LParam)>;
    using MessageHandler = std::function<LResult(WParam, LParam)>;

    // False (and nothing added) when the pair, or the id with any code,
    // already has an owner.
    bool AddControl(int id, int code, std::string owner, ControlHandler handler);
    bool AddMessage(uint32_t msg, std::string owner, MessageHandler handler);

    // The owner's result; 0 for a notification that nobody owns.
    LResult DispatchControl(int id, int code, WParam wParam, LParam lParam) const;
    bool OwnsMessage(uint32_t msg) const { return messages_.count(msg) != 0; }
    // The owner's result; 0 for a message that nobody owns.
    LResult DispatchMessage(uint32_t msg, WParam wParam, LParam lParam) const;

    // Owner of a pair, or empty when nobody owns it.
    std::string ControlOwner(int id, int code) const;
    std::string MessageOwner(uint32_t msg) const;
    // Owner of any notification of the control id, or empty.
    std::string AnyControlOwner(int id) const;

    // One line per refused route ("id 64 code 2: keys, already lighting").
    const std::vector<std::string>& Refusals() const { return refusals_; }

private:
    struct ControlRoute {
        std::string owner;
        ControlHandler handler;
    };
    struct MessageRoute {
        std::string owner;
        MessageHandler handler;
    };
    const ControlRoute* FindControl(int id, int code) const;

    std::map<std::pair<int, int>, ControlRoute> controls_;
    std::map<uint32_t, MessageRoute> messages_;
    std::vector<std::string> refusals_;
};
