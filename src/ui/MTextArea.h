#pragma once

#include "ui/MControl.h"

class QPlainTextEdit;

// A text field of several lines: Return starts a new line. The text is kept as
// typed; at most a number of characters when a limit is set.
class MTextArea : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MTextArea";
    Text GetClass() const override { return kClassName; }

    void SetText(const Text& text) override;
    Text GetText() const override;
    // 0: no limit.
    void SetLimitText(int maxChars);

    QPlainTextEdit* GetEditor() const { return editor_; }

protected:
    void OnAttached() override;
    void OnResized() override;
    void Paint(QPainter&) override {}
    void FontChanged() override;

private:
    void Limit();

    QPlainTextEdit* editor_ = nullptr;
    int limit_ = 0;
};
