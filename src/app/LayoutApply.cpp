/*
 * Applies a keyboard layout to the main window in two passes. The first reads the layout's
 * capabilities into a LayoutDefinition and, when light was read, sets the lighting sliders'
 * ranges. The second reads the keys and pushes image, size, place and keys into those page
 * pictures whose bit is set in the function flags. Null pictures and sliders, from pages not yet
 * built, are skipped throughout. LoadSelectedLayoutCapabilities runs the first pass on the
 * Selection's current layout and stores the result back into it.
 */
#include "app/LayoutApply.h"

#include "lighting/LightingIds.h"
#include "platform/Folders.h"
#include "pagekit/Selection.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MDialog.h"
#include "ui/MSlider.h"

#include <vector>

namespace {

// Keeps, in key, lighting, settings order, each picture whose flag bit is set and which exists.
// Example: only kLayoutLightingPagePicture set but lightingPage null gives an empty list, so the
// second pass touches no picture.
std::vector<KeyboardCtrl*> Selected(int32_t functionFlags, const LayoutPictures& pictures)
{
    std::vector<KeyboardCtrl*> selected;
    const std::pair<int32_t, KeyboardCtrl*> candidates[] = {
        {kLayoutKeyPagePicture, pictures.keyPage},
        {kLayoutLightingPagePicture, pictures.lightingPage},
        {kLayoutSettingsPagePicture, pictures.settingsPage},
    };
    for (const auto& [bit, picture] : candidates) {
        if ((functionFlags & bit) != 0 && picture)
            selected.push_back(picture);
    }
    return selected;
}

MRect ToRect(const KeyRect& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// A null slider belongs to an unbuilt lighting page; the minimum is always 0.
void SetMaximum(MSlider* slider, int32_t maximum)
{
    if (slider)
        slider->SetRange(0, maximum);
}

} // namespace

LayoutCapabilitiesRead LoadLayoutCapabilities(const Text& layoutPath, LayoutDefinition& definition,
                                              const LightSliders& sliders)
{
    const LayoutCapabilitiesRead read = ReadLayoutCapabilities(layoutPath, definition);
    // When the light capabilities were not read, both sliders keep the range they had.
    if (read.lightRead) {
        SetMaximum(sliders.brightness, definition.brightnessMax);
        SetMaximum(sliders.speed, definition.speedMax);
    }
    return read;
}

void ApplyLayoutKeys(const LayoutKeys& layout, int32_t functionFlags, const LayoutPictures& pictures)
{
    const std::vector<KeyboardCtrl*> selected = Selected(functionFlags, pictures);
    // Clearing comes before the hasPicture check, so a layout without a picture leaves the
    // selected pictures empty instead of showing the previous keyboard's keys.
    for (KeyboardCtrl* picture : selected)
        picture->ClearItem();
    if (layout.hasPicture) {
        const KeyboardPicture& p = layout.picture;
        for (KeyboardCtrl* picture : selected) {
            // Right and bottom are derived from the size: xpos 10, ypos 20, width 300, height 100
            // give the rectangle 10,20 to 310,120.
            picture->SetRect(p.xpos, p.ypos, p.xpos + p.width, p.ypos + p.height);
            picture->SetKeyboardImage(p.image);
            picture->SetWidthAndHeight(p.width, p.height);
        }
        // Keys form the outer loop, so every selected picture receives the keys in the layout's
        // order.
        for (const LayoutKey& key : layout.keys) {
            for (KeyboardCtrl* picture : selected)
                picture->AddKeyItem(key.name, key.desc, key.code, ToRect(key.rect), Text());
        }
    }
    // This runs whenever the settings bit is set and the picture exists, even when the layout had
    // no picture.
    if ((functionFlags & kLayoutSettingsPagePicture) != 0 && pictures.settingsPage)
        pictures.settingsPage->SetLightModeColor(1, 0);
}

LayoutKeys LoadLayoutKeys(const Text& layoutPath, int32_t functionFlags, const LayoutPictures& pictures)
{
    LayoutKeys layout = ReadLayoutKeys(layoutPath);
    ApplyLayoutKeys(layout, functionFlags, pictures);
    return layout;
}

void LoadSelectedLayoutCapabilities(MDialog& window, Selection& selection)
{
    LoadSelectedLayoutCapabilities(selection, LightSliders{window.FindControl<MSlider>(lighting_ids::kBrightnessSlider),
                                                           window.FindControl<MSlider>(lighting_ids::kSpeedSlider)});
}

void LoadSelectedLayoutCapabilities(Selection& selection, const LightSliders& sliders)
{
    // The layout is copied out, filled and written back through Update; the path joins the module
    // folder and the selection's layout name.
    LayoutDefinition layout = selection.Layout();
    LoadLayoutCapabilities(LayoutPath(GetModuleFolder(), selection.LayoutName()), layout, sliders);
    selection.Update([&](SelectionState& s) { s.layout = std::move(layout); });
}
