#pragma once

#include "base/Text.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class MControl;

// Makes controls from their class names, as dialogs create them. The simple
// controls are registered by the Manager; richer controls register themselves
// where they are defined. Names compare ignoring ASCII case.
class ControlRegistry {
public:
    using Factory = std::function<std::unique_ptr<MControl>()>;

    void Register(const Text& className, Factory factory);
    // Null for a class name nobody registered.
    std::unique_ptr<MControl> Create(const Text& className) const;

private:
    static Text Key(const Text& className);

    mutable std::mutex mutex_;
    std::map<Text, Factory> factories_;
};
