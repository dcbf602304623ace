/*
 * Wraps a QPlainTextEdit that is created as a child of the control's widget once the control is
 * attached. Until then the text lives in the control's own value, which GetText and SetText fall
 * back to. Once created, the editor covers the widget on each resize and receives its focus, and
 * every edit re-checks the character limit.
 */
#include "ui/MTextArea.h"

#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>

namespace {

QString AreaStyle()
{
    return QStringLiteral(
        "QPlainTextEdit { background: #14161b; color: #d8dbe2; border: 1px solid #3a3f4b;"
        " border-radius: 3px; padding: 2px 4px; selection-background-color: #00b4ff;"
        " selection-color: #1b1d23; }"
        "QPlainTextEdit:hover { border-color: #4a5060; }"
        "QPlainTextEdit:focus { border-color: #00b4ff; }");
}

} // namespace

void MTextArea::OnAttached()
{
    editor_ = new QPlainTextEdit(GetWidget());
    editor_->setStyleSheet(AreaStyle());
    editor_->setFrameShape(QFrame::NoFrame);
    // Tab moves focus to the next control instead of inserting a tab character.
    editor_->setTabChangesFocus(true);
    GetWidget()->setFocusProxy(editor_);
    editor_->setPlainText(ToQString(TextValue()));
    // Passing editor_ as the context object ties the connection's life to the editor.
    QObject::connect(editor_, &QPlainTextEdit::textChanged, editor_, [this] { Limit(); });
    FontChanged();
}

void MTextArea::OnResized()
{
    if (editor_)
        editor_->setGeometry(GetWidget()->rect());
}

void MTextArea::FontChanged()
{
    if (editor_)
        editor_->setFont(TextFont());
}

void MTextArea::Limit()
{
    if (!editor_ || limit_ <= 0)
        return;
    const QString text = editor_->toPlainText();
    // Counts QString UTF-16 units. Example: with a limit of 5, pasting "abcdefg" leaves "abcde".
    // The reset fires textChanged again, but that nested Limit finds the text short enough and
    // returns.
    if (text.size() <= limit_)
        return;
    editor_->setPlainText(text.left(limit_));
    editor_->moveCursor(QTextCursor::End);
}

void MTextArea::SetText(const Text& text)
{
    UiCall([&] {
        MControl::SetText(text);
        if (editor_)
            editor_->setPlainText(ToQString(text));
    });
}

Text MTextArea::GetText() const
{
    return UiCall([&] { return editor_ ? ToText(editor_->toPlainText()) : TextValue(); });
}

void MTextArea::SetLimitText(int maxChars)
{
    UiCall([&] {
        // A negative limit becomes 0, which means no limit.
        limit_ = std::max(maxChars, 0);
        Limit();
    });
}
