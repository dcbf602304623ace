#pragma once

#include "base/Text.h"

#include <cstdint>
#include <functional>

class MDialog;
class TextCatalogue;

// What the main window shows at creation besides the language texts.
struct MainWindowSetup {
    Text closeTooltip;      // the close button's, after the stored close behaviour
    bool autostartEnabled = false;
    int32_t languageId = 0; // selected in the language selector
};

// Builds the main window's controls: frame and header, the five page
// containers, the tab bar, the home page, then the page modules' controls
// (buildPages, in their containers), then the settings page.
void BuildMainWindow(MDialog& window, const TextCatalogue& texts, const MainWindowSetup& setup,
                     const std::function<void()>& buildPages);

// Gives the settings page's captions the texts of the current language.
void RefreshSettingsPageTexts(MDialog& window, const TextCatalogue& texts);

// Places every control for the client size; does nothing before the window's
// controls exist (the close button is the last of the header).
void PlaceMainWindow(MDialog& window, int width, int height);
