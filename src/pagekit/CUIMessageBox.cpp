/*
 * Builds the skinned message box and runs it modally. The constructor loads the skin, InitUI lays
 * out the title, the message and the buttons by style, and OnMessage maps the first button to OK
 * and the second to cancel. ShowMessageBox runs the box on the UI thread, and AnswerOpenBox finds
 * the open box by its window title and clicks a button as a user would.
 */
#include "pagekit/CUIMessageBox.h"

#include "pagekit/TextCatalogue.h"
#include "ui/MButton.h"
#include "ui/MText.h"
#include "ui/UiCall.h"

#include <utility>

namespace {

constexpr int kOkText = 20;
constexpr int kConfirmText = 23;
constexpr int kCancelText = 25;

} // namespace

CUIMessageBox::CUIMessageBox(const TextCatalogue& texts, Text title, Text message, int32_t style)
    : texts_(texts), title_(std::move(title)), message_(std::move(message)), style_(style)
{
    LoadBKImage(u"bk_prompt.png");
    SetBackMode(1, 30);
}

int CUIMessageBox::ExtraWindowFlags() const
{
    return Qt::Tool;
}

void CUIMessageBox::InitUI()
{
    const int w = GetClientWidth();
    const int h = GetClientHeight();
    // c is the vertical middle: with a client height of 200, c is 100 and the message spans 70 to
    // 130.
    const int c = h / 2;
    SetLayeredWindow(true);

    auto* title = CreateControl<MText>(kTitleId, {20, 15, w - 20, 40}, title_);
    title->SetFontSize(16);
    title->SetAlignment(MControlFont::kAlignCenter);

    auto* message = CreateControl<MText>(kMessageId, {20, c - 30, w - 20, c + 30}, message_);
    message->SetFontSize(16);
    message->SetAlignment(MControlFont::kAlignCenter);
    message->SetVAlignment(MControlFont::kVAlignCenter);
    message->SetMultiLine(true);

    const auto addButton = [&](int id, const MRect& rect, int text) {
        auto* button = CreateControl<MButton>(id, rect, texts_.LoadText(text));
        button->SetImage(u"btn_apply.png", 4);
        button->SetFontSize(14);
    };
    if (style_ == kStyleOneButton) {
        addButton(kFirstButtonId, {60, h - 40, w - 60, h - 10}, kOkText);
    } else if (style_ == kStyleTwoButtons) {
        // Two 100-pixel buttons, 40 apart and centred: for a client width of 380, confirm spans 70
        // to 170 and cancel spans 210 to 310.
        addButton(kFirstButtonId, {w / 2 - 120, h - 40, w / 2 - 20, h - 10}, kConfirmText);
        addButton(kSecondButtonId, {w / 2 + 20, h - 40, w / 2 + 120, h - 10}, kCancelText);
    }
}

bool CUIMessageBox::AnswerOpenBox(int button)
{
    return UiCall([&] {
        auto* box = dynamic_cast<CUIMessageBox*>(MWindow::FindByTitle(kWindowTitle));
        // Button 2 maps to the second id and any other value to the first. The check below lets
        // only 1 or 2 click, and a one-button box finds no second control.
        MControl* control = box ? box->FindControl(button == 2 ? kSecondButtonId : kFirstButtonId) : nullptr;
        if (!control || (button != 1 && button != 2))
            return false;
        control->PerformClick();
        return true;
    });
}

bool CUIMessageBox::OnInitDialog()
{
    MDialog::OnInitDialog();
    return true;
}

LResult CUIMessageBox::OnMessage(int id, int code, WParam, LParam)
{
    if (code != kNotifyClick)
        return 0;
    if (id == kFirstButtonId) {
        DoOK();
        return 1;
    }
    if (id == kSecondButtonId) {
        DoCancel();
        return 1;
    }
    return 0;
}

int ShowMessageBox(MWindow* parent, const Text& message, const Text& title, int32_t style, const TextCatalogue& texts)
{
    return UiCall([&] {
        CUIMessageBox box(texts, title, message, style);
        if (!box.Create(parent, CUIMessageBox::kWindowTitle, 0, 0, 380, 200))
            return kModalCancel;
        box.CenterWindow();
        const int result = box.ShowModal();
        box.DestroyDialog();
        // Any result but OK, including a failed create, is returned as cancel.
        return result == kModalOk ? kModalOk : kModalCancel;
    });
}
