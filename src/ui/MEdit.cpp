/*
 * The field is a QLineEdit placed inside the control's widget and styled to match the theme. Its
 * rules are kept twice: in the editor (validator, maximum length) for what the user types, and by
 * Filtered for text that the program sets. Until OnAttached creates the editor, SetText stores the
 * filtered text in MControl, and OnAttached loads it into the editor. The end-of-editing watch
 * turns a focus loss into notification kNotifyEditEnd.
 */
#include "ui/MEdit.h"

#include "ui/EditEndWatch.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

#include <algorithm>

namespace {

QString FieldStyle()
{
    return QStringLiteral(
        "QLineEdit { background: #14161b; color: #d8dbe2; border: 1px solid #3a3f4b;"
        " border-radius: 3px; padding: 0 6px; selection-background-color: #00b4ff;"
        " selection-color: #1b1d23; }"
        "QLineEdit:hover { border-color: #4a5060; }"
        "QLineEdit:focus { border-color: #00b4ff; }"
        "QLineEdit:disabled { background: #22252d; color: #5a5f6b; border-color: #2a2e38; }");
}

} // namespace

MEdit::MEdit() = default;

MEdit::~MEdit()
{
    // No end-of-editing report while the field is being taken apart.
    focusWatch_.reset();
}

void MEdit::OnAttached()
{
    // The editor is a child of the control's widget, so Qt deletes it together with the widget;
    // editor_ does not own it.
    editor_ = new QLineEdit(GetWidget());
    editor_->setStyleSheet(FieldStyle());
    editor_->setFrame(false);
    // With the focus proxy set, focusing the control's widget puts the focus into the editor.
    GetWidget()->setFocusProxy(editor_);
    // The validator is parented to the editor and kept in digits_; it is installed only while
    // numberOnly_ is set.
    digits_ = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), editor_);
    editor_->setText(ToQString(Filtered(TextValue())));
    // Return moves the focus away, which ends editing like any other focus loss.
    focusWatch_ = std::make_unique<EditEndWatch>(*editor_, [this](EditEndWatch::End end) {
        // Only a focus loss reports. Return just clears the focus, which then comes back as
        // FocusLost, so each end of editing reports once.
        if (end == EditEndWatch::End::FocusLost)
            Notify(kNotifyEditEnd);
        else if (end == EditEndWatch::End::Return)
            editor_->clearFocus();
    });
    // Earlier FontChanged calls returned early because there was no editor; this one applies the
    // font and alignment now.
    FontChanged();
}

void MEdit::OnResized()
{
    if (editor_)
        editor_->setGeometry(GetWidget()->rect());
}

void MEdit::FontChanged()
{
    if (!editor_)
        return;
    editor_->setFont(TextFont());
    editor_->setAlignment(Qt::Alignment(TextFlags()));
}

Text MEdit::Filtered(const Text& text) const
{
    Text result;
    // The loop works on UTF-16 units: with numberOnly_, anything other than ASCII 0 to 9 is
    // dropped, and the length limit is applied afterwards. For example, "a1b23" with a limit of 2
    // becomes "12".
    for (char16_t c : text) {
        if (numberOnly_ && (c < u'0' || c > u'9'))
            continue;
        result.push_back(c);
    }
    if (limit_ > 0 && result.size() > static_cast<size_t>(limit_))
        result.resize(static_cast<size_t>(limit_));
    return result;
}

void MEdit::ApplyRules()
{
    if (!editor_)
        return;
    // A limit of 0 means no limit and maps to 32767, the QLineEdit default.
    editor_->setMaxLength(limit_ > 0 ? limit_ : 32767);
    editor_->setValidator(numberOnly_ ? digits_ : nullptr);
    // Text already in the field is filtered again, so a newly tightened rule also applies to it;
    // setText is called only when the text actually changes.
    const QString text = ToQString(Filtered(ToText(editor_->text())));
    if (text != editor_->text())
        editor_->setText(text);
}

void MEdit::SetText(const Text& text)
{
    UiCall([&] {
        // The stored text and the editor both receive the filtered text; once the editor exists,
        // GetText reads from the editor.
        MControl::SetText(Filtered(text));
        if (editor_)
            editor_->setText(ToQString(Filtered(text)));
    });
}

Text MEdit::GetText() const
{
    return UiCall([&] { return editor_ ? ToText(editor_->text()) : TextValue(); });
}

void MEdit::SetNumberOnly(bool numberOnly)
{
    UiCall([&] {
        numberOnly_ = numberOnly;
        ApplyRules();
    });
}

void MEdit::SetLimitText(int maxChars)
{
    UiCall([&] {
        limit_ = std::max(maxChars, 0);
        ApplyRules();
    });
}

void MEdit::SetReadOnly(bool readOnly)
{
    UiCall([&] {
        // The flag is not stored: it takes effect only when the editor already exists.
        if (editor_)
            editor_->setReadOnly(readOnly);
    });
}
