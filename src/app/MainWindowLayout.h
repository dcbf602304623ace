#pragma once

#include "base/Text.h"

#include <cstdint>

class MDialog;
class TextCatalogue;

// What the main window shows at creation besides the language texts.
struct MainWindowSetup {
    Text closeTooltip;      // the close button's, after the stored close behaviour
    bool autostartEnabled = false;
    int32_t languageId = 0; // selected in the language selector
};

// Builds the main window's controls: frame and header, the five pages, the
// tab bar, the home page and the settings page. The key, macro and lighting
// pages fill their own containers. Ends with one placement.
void BuildMainWindow(MDialog& window, const TextCatalogue& texts, const MainWindowSetup& setup);

// Gives the settings page's captions the texts of the current language.
void RefreshSettingsPageTexts(MDialog& window, const TextCatalogue& texts);

// Places every control for the client size; does nothing before the window's
// controls exist (the close button is the last of the header).
void PlaceMainWindow(MDialog& window, int width, int height);
