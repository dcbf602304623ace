#pragma once

#include <cstdint>
#include <functional>

// The calls that cross pages. The module that owns an operation fills its
// slot when it is composed (PageModule::Link); a slot whose module does not
// exist stays empty and calling it does nothing. Bodies run on the thread of
// the caller (the device-ready and factory-reset calls on the worker).
struct PageLinks {
    std::function<void()> fillMacroList;         // macro page: the macro list from the store
    std::function<void()> loadProfileList;       // profile page: the list, the current profile, its keys
    std::function<void()> resetProfileKeys;      // profile page: asks, then clears the current profile's keys
    std::function<void()> showProfileKeys;       // key page: the marks and tips of the current profile
    std::function<void()> loadLightModes;        // lighting page: modes of the keyboard, seeded on first use
    std::function<void()> sendLightMode;         // lighting page: the stored light mode to the keyboard
    std::function<void()> endPerKeyEdit;         // lighting page: ends the per-key editing if open
    std::function<void()> selectFirstCustomSlot; // lighting page: on the settings reset
    std::function<void()> profileMadeCurrent;    // main window: the tray tip names the current profile
    std::function<void()> showProfileApps;       // focus following: the selected profile's applications
    // Profile page: the profile becomes current and its key map is uploaded,
    // without becoming the active one (the focused application chose it).
    std::function<void(int32_t)> followProfile;

    static void Call(const std::function<void()>& link)
    {
        if (link)
            link();
    }
};
