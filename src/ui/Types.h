#pragma once

#include <cstdint>

// Parameter types of window messages and control notifications. They are wide
// enough to carry a pointer or an index, as the program's messages do.
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// Window messages that the UI library itself produces or interprets. The
// program's own messages (0x0444 and up) are plain numbers of the callers.
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmCommand = 0x0111;
inline constexpr uint32_t kWmTimer = 0x0113;
inline constexpr uint32_t kWmDeviceChange = 0x0219;
// Mouse message codes, as the notification icon reports them in lParam.
inline constexpr uint32_t kWmLButtonDown = 0x0201;
inline constexpr uint32_t kWmLButtonDblClk = 0x0203;
inline constexpr uint32_t kWmRButtonUp = 0x0205;

// Show commands of MWindow::ShowWindow.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;
inline constexpr int kSwRestore = 9;

// Notification codes a control reports to its dialog's OnMessage.
inline constexpr int kNotifySelChange = 1;
inline constexpr int kNotifyClick = 2;
inline constexpr int kNotifyRightClick = 5;
inline constexpr int kNotifyEditEnd = 29;

// Modal results of MDialog::DoOK and MDialog::DoCancel.
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

// An area given by its left, top, right and bottom edges (right and bottom
// exclusive), in the client coordinates of the dialog.
struct MRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const MRect&) const = default;
};

// Colours are 0xAARRGGBB; MakeRgb gives an opaque one.
using MColor = uint32_t;
constexpr MColor MakeRgb(int r, int g, int b, int a = 255)
{
    return (static_cast<MColor>(a & 0xFF) << 24) | (static_cast<MColor>(r & 0xFF) << 16) |
           (static_cast<MColor>(g & 0xFF) << 8) | static_cast<MColor>(b & 0xFF);
}
