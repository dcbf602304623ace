#pragma once

#include "ui/MControl.h"

#include <memory>

class QLineEdit;
class EditEndWatch;
class QValidator;

// A one-line text field. Losing the focus reports notification 29 (the
// Return key moves the focus away, which ends editing the same way). A field
// can take digits only and at most a number of characters; both rules hold
// for typed and pasted text and for texts the program sets.
class MEdit : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MEdit";
    Text GetClass() const override { return kClassName; }

    MEdit();
    ~MEdit() override;

    void SetText(const Text& text) override;
    Text GetText() const override;
    void SetNumberOnly(bool numberOnly);
    // 0: no limit.
    void SetLimitText(int maxChars);
    void SetReadOnly(bool readOnly);

    QLineEdit* GetEditor() const { return editor_; }

protected:
    void OnAttached() override;
    void OnResized() override;
    void Paint(QPainter&) override {}
    void FontChanged() override;

private:
    Text Filtered(const Text& text) const;
    void ApplyRules();

    QLineEdit* editor_ = nullptr;
    QValidator* digits_ = nullptr;
    std::unique_ptr<EditEndWatch> focusWatch_;
    bool numberOnly_ = false;
    int limit_ = 0;
};
