#pragma once

#include <atomic>
#include <cstdint>

class Autostart;
class LightFrameDatabase;
class ProfileDatabase;
class SettingsStore;
class Shell;

// The services and process-wide state that the controller and the pages
// share. The entry builds it once; the worker thread may read the language id,
// hence the atomic.
struct AppContext {
    SettingsStore& settings;
    Autostart& autostart;
    Shell& shell;
    // The stores; the program hands in the process-wide connections, tests
    // private ones.
    ProfileDatabase& profiles;
    LightFrameDatabase& lightFrames;
    // Language id of the interface: 2052, 1033, or another id the user chose.
    std::atomic<int32_t> languageId{0};
};
