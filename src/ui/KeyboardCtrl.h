#pragma once

#include "ui/MControl.h"

#include <QPixmap>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class QRectF;

// The keyboard picture of the key, lighting and settings pages: the layout's
// image with one item per key. The keys' rectangles are in the picture's own
// coordinates (SetWidthAndHeight) and are scaled to the control's area.
// Without its image the picture draws each key as a flat rounded cap.
//
// Picture modes: 101 keys (the key page), 102 preview of a built-in light
// effect, 103 per-key colours, 104 music. In the preview the picture plays its
// frame data: frames of one byte per key, in the order of the key items, whose
// high four bits pick one of sixteen hues around the colour wheel and whose low
// four bits the level (0 is dark). It plays only while it can be seen, at a
// pace set by the light speed, and repaints only the keys that change.
class KeyboardCtrl : public MControl {
public:
    static constexpr const char16_t* kClassName = u"KeyboardCtrl";
    Text GetClass() const override { return kClassName; }
    // The hovered key is drawn by the picture itself.
    bool HoverChangesLook() const override { return false; }

    static constexpr int kModeKeys = 101;
    static constexpr int kModePreview = 102;
    static constexpr int kModeCustom = 103;
    static constexpr int kModeMusic = 104;
    // The selected key after a click that hit none.
    static constexpr uint32_t kNoKey = 255;
    // The colour a click gives a dark key while per-key colours are edited.
    static constexpr MColor kDefaultEditColor = 0xFF00B4FF;

    KeyboardCtrl();
    ~KeyboardCtrl() override;

    struct KeyItem {
        Text name;
        Text desc;
        uint32_t code = 0;
        MRect rect;
        Text icon;
        MColor color = 0; // the key's own colour; 0 = off
        // Key page: the key holds an assignment, and its tip's two lines.
        bool checked = false;
        Text tipTitle;
        Text tipLine;
        bool operator==(const KeyItem&) const = default;
    };

    void ClearItem();
    // An image name of the skin folder, e.g. "keyboard/orva87.png".
    void SetKeyboardImage(const Text& image);
    void SetWidthAndHeight(int width, int height);
    void AddKeyItem(const Text& name, const Text& desc, uint32_t code, const MRect& rect, const Text& icon);
    // How the keys are lit: the light mode and its colour (0xAARRGGBB). Every
    // key takes that colour, so (0, 0) clears the painted colours.
    void SetLightModeColor(int mode, MColor color);

    void SetKeyboardCtrlMode(int mode);
    int GetKeyboardCtrlMode() const;

    // The preview's frames (see above); no bytes, or fewer than one frame,
    // shows the plain picture. Playing starts again from the first frame.
    void SetLightModeData(std::span<const uint8_t> data);
    // 0 is the slowest; each step shortens the time a frame is shown.
    void SetLightSpeed(int speed);
    int GetLightSpeed() const;
    int GetPreviewFrameCount() const;
    int GetPreviewFrame() const;
    // Whether the preview's timer runs now: preview mode, more than one frame
    // and the picture on the screen.
    bool IsPreviewPlaying() const;
    // How long one frame of the preview is shown at a light speed.
    static int FrameIntervalMs(int speed);

    // Per-key colours: shown in mode 103 while the display is on; a click on a
    // key there switches it between dark and the edit colour.
    void SetKeyColorDisplay(bool on);
    bool IsKeyColorDisplayOn() const;
    void SetKeyColor(uint32_t code, MColor color);
    // The colour of the first key with the code; 0 when there is none.
    MColor GetKeyColor(uint32_t code) const;
    void ResetAllItemsColor(MColor color);
    void SetEditColor(MColor color);

    // The code of the key hit by the last click; kNoKey when it hit none.
    uint32_t GetSelectedKey() const;
    // A left click on the key with the code, as the mouse gives it (kNoKey:
    // beside every key): nothing when the picture cannot be used, else the
    // click's reaction and notification 2 with the selected code as wParam.
    void PerformKeyClick(uint32_t code);
    // A right click on the key with the code (kNoKey: beside every key): the
    // key becomes the selected one and notification 5 reports it as wParam
    // and the click's place in the picture, the key's centre, as lParam
    // (PackPoint).
    void PerformKeyRightClick(uint32_t code);
    // The place a right click notification carries.
    static LParam PackPoint(int x, int y)
    {
        return static_cast<LParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
    }
    static int PointX(LParam packed) { return static_cast<int16_t>(packed & 0xFFFF); }
    static int PointY(LParam packed) { return static_cast<int16_t>((packed >> 16) & 0xFFFF); }

    // Key page (mode 101): marks of reassigned keys, each showing the short
    // label of its new function (its tip's second line) on the cap, and tips
    // shown while the mouse rests on a key.
    void SetKeyCheck(uint32_t code, bool checked);
    bool IsKeyChecked(uint32_t code) const;
    void ResetAllItemCheck();
    void SetTipKey(uint32_t code, const Text& title, const Text& line);
    void ResetTipKey();
    // The key drawn as selected; any code without a key (-1) clears it.
    void SetSelectItem(int64_t code);
    // The key whose tip shows now; kNoKey for none.
    uint32_t GetTipShownKey() const;
    // The mouse resting on the key with the code, as hovering does (kNoKey:
    // off every key).
    void PerformHover(uint32_t code);

    std::vector<KeyItem> GetKeyItems() const;
    Text GetKeyboardImage() const;
    int GetPictureWidth() const;
    int GetPictureHeight() const;
    int GetLightMode() const;
    MColor GetLightColor() const;

protected:
    void Paint(QPainter& painter) override;
    void OnAttached() override;
    void OnMouseRelease(QPoint pos, bool right, bool inside) override;
    void OnMouseMove(QPoint pos, bool pressed) override;
    void OnMouseLeave() override;

private:
    class PreviewClock;
    friend class PreviewClock;

    void OnResized() override;
    void BuildLayers();
    void BlitLayer(QPainter& painter, const QPixmap& layer, const QRegion& exposed) const;
    void PaintLights(QPainter& painter, const QRegion& exposed) const;
    const QPixmap& LitCap(QSize size, MColor color, double ratio) const;
    QRectF CapRect(const KeyItem& key) const;
    // The colour a key shows now; 0 for a plain cap.
    MColor ShownColor(size_t index) const;
    void KeyClicked(uint32_t code);
    uint32_t KeyAt(QPoint pos) const;
    int IndexOf(uint32_t code) const;
    void PaintMarks(QPainter& painter) const;
    void PaintTip(QPainter& painter) const;
    QRect TipRect(const KeyItem& key) const;
    void SetHover(uint32_t code);
    void UpdatePreviewClock();
    void PreviewTick();
    void RepaintKey(size_t index);
    bool OnScreen() const;

    std::vector<KeyItem> keys_;
    SkinImage keyboardImage_;
    int width_ = 0;
    int height_ = 0;
    int lightMode_ = 0;
    MColor lightColor_ = 0;
    int ctrlMode_ = 0;
    std::vector<uint8_t> frames_;
    int frame_ = 0;
    int speed_ = 0;
    bool keyColorDisplay_ = false;
    MColor editColor_ = kDefaultEditColor;
    uint32_t selectedKey_ = kNoKey;
    // Drawn as selected; set by clicks and SetSelectItem.
    uint32_t shownSelection_ = kNoKey;
    uint32_t hoverKey_ = kNoKey;
    std::unique_ptr<PreviewClock> clock_;
    // The part of the picture the paint event in progress exposes.
    QRegion exposed_;
    // The board without lights, and the legends above the lights.
    QPixmap baseLayer_;
    QPixmap legendLayer_;
    bool layersValid_ = false;
    // Lit caps by size and colour.
    mutable std::unordered_map<uint64_t, QPixmap> litCaps_;
};
