#pragma once

#include "definitions/LayoutDefinition.h"
#include "definitions/LayoutKeys.h"

class KeyboardCtrl;
class MDialog;
class MSlider;
class Selection;

// The keyboard pictures of the key assignment, lighting and settings pages;
// the layout's function flags decide which of them get the keys.
struct LayoutPictures {
    KeyboardCtrl* keyPage = nullptr;
    KeyboardCtrl* lightingPage = nullptr;
    KeyboardCtrl* settingsPage = nullptr;
};

// The brightness and speed sliders of the lighting page.
struct LightSliders {
    MSlider* brightness = nullptr;
    MSlider* speed = nullptr;
};

// First pass of a keyboard switch (and of the settings reset): reads the
// capabilities into definition and, when the layout has light, sets the
// slider maxima (minima 0).
LayoutCapabilitiesRead LoadLayoutCapabilities(const Text& layoutPath, LayoutDefinition& definition,
                                              const LightSliders& sliders);

// The first pass for the selection's layout, with the lighting page's
// sliders; the capabilities become the selection's layout.
void LoadSelectedLayoutCapabilities(MDialog& window, Selection& selection);
// The same with the sliders given (null while the page is not built).
void LoadSelectedLayoutCapabilities(Selection& selection, const LightSliders& sliders);

// Second pass: empties the selected pictures, gives them the layout's image,
// size, place and keys, and lights the settings picture. Returns what was
// read, with the code lookups. Null pictures are skipped.
LayoutKeys LoadLayoutKeys(const Text& layoutPath, int32_t functionFlags, const LayoutPictures& pictures);

// The second pass's calls for keys already read.
void ApplyLayoutKeys(const LayoutKeys& layout, int32_t functionFlags, const LayoutPictures& pictures);
