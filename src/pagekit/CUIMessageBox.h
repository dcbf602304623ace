#pragma once

#include "base/Text.h"
#include "ui/MDialog.h"

class TextCatalogue;

// The skinned message box: a title, a message of up to a few lines and, by
// style, one button (style 0), two buttons (style 4) or none (any other style).
class CUIMessageBox : public MDialog {
public:
    static constexpr char16_t kWindowTitle[] = u"MessageBox";
    static constexpr int kTitleId = 31;
    static constexpr int kMessageId = 32;
    static constexpr int kFirstButtonId = 33;
    static constexpr int kSecondButtonId = 34;
    static constexpr int32_t kStyleOneButton = 0;
    static constexpr int32_t kStyleTwoButtons = 4;

    CUIMessageBox(const TextCatalogue& texts, Text title, Text message, int32_t style);

    // Presses button 1 or 2 of the open message box as a click does; false
    // when no box is open or it has no such button. Any thread.
    static bool AnswerOpenBox(int button);

    bool OnInitDialog() override;
    void InitUI() override;
    LResult OnMessage(int id, int code, WParam wParam, LParam lParam) override;

protected:
    int ExtraWindowFlags() const override;

private:
    const TextCatalogue& texts_;
    Text title_;
    Text message_;
    int32_t style_;
};

// Shows a message box modally over parent and returns 1 when its first button
// was pressed and 2 in every other case: the second button, or the box closed
// without an answer (a question left open is never taken as a yes). Safe from
// any thread.
int ShowMessageBox(MWindow* parent, const Text& message, const Text& title, int32_t style, const TextCatalogue& texts);
