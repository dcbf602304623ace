/*
 * Holds the titles of the auxiliary windows and walks them on the UI thread, hiding or posting a
 * close to the window found for each title.
 */
#include "pagekit/AuxiliaryWindows.h"

#include "base/Text.h"
#include "ui/MWindow.h"
#include "ui/UiCall.h"

namespace {

struct AuxiliaryWindow {
    const char16_t* title;
    bool hide;
    WParam closeResult;
};

// The message box is closed with result 2, so closing it reads as a cancel; the other windows are
// closed with 0.
constexpr AuxiliaryWindow kAuxiliaryWindows[] = {
    {u"CloseWindowTipDlg", false, 0},
    {u"CustomKeyDlg", false, 0},
    {u"MessageBox", false, 2},
    {u"WaitDlg", false, 0},
    {u"Menu Window", false, 0},
    {u"KeyboardTip Window", true, 0},
    {u"ComboWnd", true, 0},
};

} // namespace

void CloseAuxiliaryWindows()
{
    UiCall([] {
        for (const AuxiliaryWindow& window : kAuxiliaryWindows) {
            MWindow* found = MWindow::FindByTitle(window.title);
            if (!found)
                continue;
            if (window.hide)
                found->ShowWindow(kSwHide);
            else
                found->PostMessage(kWmClose, window.closeResult, 0);
        }
    });
}
