/*
 * Keeps the window's control and message routes in two ordered maps, keyed by (control id, code)
 * and by message number. Composition adds each module's routes; a clash keeps the first owner and
 * appends a line to the refusals, which the controller checks before starting. A control
 * notification looks for its exact pair and then for the id's kAnyCode route, and a message looks
 * up its number; a route nobody owns dispatches to 0 or reports an empty owner.
 */
#include "pagekit/RouteTable.h"

#include "base/Trace.h"

// Every route is scanned rather than one key, so a kAnyCode route on either side is caught: with
// (64, kAnyCode) held, adding (64, 2) is refused, and with (64, 2) held, adding (64, kAnyCode) is
// refused.
bool RouteTable::AddControl(int id, int code, std::string owner, ControlHandler handler)
{
    // An id owned for any code conflicts with every code of it, and the
    // other way round.
    std::string held;
    for (const auto& [key, route] : controls_) {
        if (key.first == id && (key.second == code || key.second == kAnyCode || code == kAnyCode)) {
            held = route.owner;
            break;
        }
    }
    if (!held.empty()) {
        refusals_.push_back("id " + std::to_string(id) + " code " + std::to_string(code) + ": " + owner +
                            ", already " + held);
        Trace("routes", "%s", refusals_.back().c_str());
        return false;
    }
    controls_.emplace(std::pair{id, code}, ControlRoute{std::move(owner), std::move(handler)});
    return true;
}

bool RouteTable::AddMessage(uint32_t msg, std::string owner, MessageHandler handler)
{
    const auto found = messages_.find(msg);
    if (found != messages_.end()) {
        refusals_.push_back("message " + std::to_string(msg) + ": " + owner + ", already " + found->second.owner);
        Trace("routes", "%s", refusals_.back().c_str());
        return false;
    }
    messages_.emplace(msg, MessageRoute{std::move(owner), std::move(handler)});
    return true;
}

const RouteTable::ControlRoute* RouteTable::FindControl(int id, int code) const
{
    // AddControl refuses the second of these two, so at most one of them exists and the order only
    // spares a search.
    if (auto it = controls_.find({id, code}); it != controls_.end())
        return &it->second;
    if (auto it = controls_.find({id, kAnyCode}); it != controls_.end())
        return &it->second;
    return nullptr;
}

LResult RouteTable::DispatchControl(int id, int code, WParam wParam, LParam lParam) const
{
    const ControlRoute* route = FindControl(id, code);
    return route && route->handler ? route->handler(id, code, wParam, lParam) : 0;
}

LResult RouteTable::DispatchMessage(uint32_t msg, WParam wParam, LParam lParam) const
{
    const auto found = messages_.find(msg);
    return found != messages_.end() && found->second.handler ? found->second.handler(wParam, lParam) : 0;
}

std::string RouteTable::ControlOwner(int id, int code) const
{
    const ControlRoute* route = FindControl(id, code);
    return route ? route->owner : std::string();
}

std::string RouteTable::AnyControlOwner(int id) const
{
    // Codes sort within an id, so this lands on the id's kAnyCode route or else on its lowest code
    // above kAnyCode.
    const auto found = controls_.lower_bound({id, kAnyCode});
    return found != controls_.end() && found->first.first == id ? found->second.owner : std::string();
}

std::string RouteTable::MessageOwner(uint32_t msg) const
{
    const auto found = messages_.find(msg);
    return found != messages_.end() ? found->second.owner : std::string();
}
