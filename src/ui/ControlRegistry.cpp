/*
 * Maps case-folded class names to factories under a mutex. Registering a name again replaces its
 * factory.
 */
#include "ui/ControlRegistry.h"

#include "ui/MControl.h"

Text ControlRegistry::Key(const Text& className)
{
    Text key = className;
    // Only ASCII A-Z is folded; every other character stays as it is.
    for (char16_t& c : key) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return key;
}

void ControlRegistry::Register(const Text& className, Factory factory)
{
    std::lock_guard lock(mutex_);
    factories_[Key(className)] = std::move(factory);
}

std::unique_ptr<MControl> ControlRegistry::Create(const Text& className) const
{
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        const auto it = factories_.find(Key(className));
        if (it == factories_.end())
            return nullptr;
        factory = it->second;
    }
    // The factory runs after the lock is released, so it may itself register or create controls
    // without deadlocking.
    return factory();
}
