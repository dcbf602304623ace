#pragma once

#include "ui/Manager.h"

#include <functional>
#include <optional>
#include <type_traits>

// Runs f on the UI thread and returns its result: directly when already
// there, otherwise as a blocking call carried over by the Manager's queue.
// Every public operation of the UI library goes through it, so any thread may
// call the UI.
template <typename F>
auto UiCall(F&& f) -> std::invoke_result_t<F&>
{
    using Result = std::invoke_result_t<F&>;
    UiCallQueue& queue = Manager::Instance().Calls();
    if (queue.IsUiThread())
        return f();
    if constexpr (std::is_void_v<Result>) {
        queue.Run([&] { f(); });
    } else {
        std::optional<Result> result;
        queue.Run([&] { result.emplace(f()); });
        return std::move(*result);
    }
}

// Waits on the UI thread for another thread (a worker to stop, say) while
// still running the UI calls that thread makes. Returns whether done() held
// within timeoutMs (negative: wait without bound).
bool WaitServingUiCalls(const std::function<bool()>& done, int timeoutMs);
