#pragma once

#include "base/Text.h"

#include <cstdint>
#include <functional>

class MDialog;
class PageModules;
class TextCatalogue;

// What the main window shows at creation besides the language texts.
struct MainWindowSetup {
    Text closeTooltip; // the close button's, after the stored close behaviour
};

// Builds the main window's controls: frame and header, a container per page
// tab, the tab bar with the pages' tabs, then every module's controls.
void BuildMainWindow(MDialog& window, const TextCatalogue& texts, const MainWindowSetup& setup,
                     PageModules& pages);

// Places every control for the client size, the pages' with them; does
// nothing before the window's controls exist (the close button is the last
// of the header).
void PlaceMainWindow(MDialog& window, int width, int height, PageModules& pages);
