#pragma once

#include "ui/MControl.h"

#include <cstdint>
#include <vector>

// The keyboard picture of the key, lighting and settings pages: the layout's
// image with one item per key. The keys' rectangles are in the picture's own
// coordinates (SetWidthAndHeight) and are scaled to the control's area.
// Without its image the picture draws each key as a flat rounded cap.
class KeyboardCtrl : public MControl {
public:
    static constexpr const char16_t* kClassName = u"KeyboardCtrl";
    Text GetClass() const override { return kClassName; }

    struct KeyItem {
        Text name;
        Text desc;
        uint32_t code = 0;
        MRect rect;
        Text icon;
        bool operator==(const KeyItem&) const = default;
    };

    void ClearItem();
    // An image name of the skin folder, e.g. "keyboard/orva87.png".
    void SetKeyboardImage(const Text& image);
    void SetWidthAndHeight(int width, int height);
    void AddKeyItem(const Text& name, const Text& desc, uint32_t code, const MRect& rect, const Text& icon);
    // How the keys are lit: the light mode and its colour (0xAARRGGBB).
    void SetLightModeColor(int mode, MColor color);

    std::vector<KeyItem> GetKeyItems() const;
    Text GetKeyboardImage() const;
    int GetPictureWidth() const;
    int GetPictureHeight() const;
    int GetLightMode() const;
    MColor GetLightColor() const;

protected:
    void Paint(QPainter& painter) override;

private:
    void PaintKeys(QPainter& painter) const;

    std::vector<KeyItem> keys_;
    SkinImage keyboardImage_;
    int width_ = 0;
    int height_ = 0;
    int lightMode_ = 0;
    MColor lightColor_ = 0;
};
