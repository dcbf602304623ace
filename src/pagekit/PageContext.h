#pragma once

#include <atomic>
#include <cstdint>

class KeyboardAccess;
class KeyboardList;
class LightFrameDatabase;
class MDialog;
class ProfileDatabase;
class Selection;
class Shell;
class TaskSink;
class TextCatalogue;
struct PageLinks;

// What a page reaches beyond its own controls. Everything is owned by the
// composition (app/) and outlives every page; the stores are handed in, so a
// test gives a page a private database.
struct PageContext {
    MDialog& window;
    const TextCatalogue& texts;
    // Interface language id (2052, 1033, ...), followed by the texts.
    const std::atomic<int32_t>& languageId;
    Shell& shell;
    ProfileDatabase& profiles;
    LightFrameDatabase& lightFrames;
    // Commands and queries for the selected keyboard.
    const KeyboardAccess& keyboard;
    KeyboardList& keyboards;
    TaskSink& tasks;
    Selection& selection;
    PageLinks& links;
};
