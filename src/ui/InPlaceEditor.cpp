/*
 * Wraps a hidden line edit for editing in place. Show places, fills and focuses it, and End hides
 * it and hands back its text. An EditEndWatch turns Return, Enter and focus loss into keepText
 * true, and Escape into false.
 */
#include "ui/InPlaceEditor.h"

#include "ui/EditEndWatch.h"

#include <QLineEdit>

InPlaceEditor::InPlaceEditor(QWidget& parent, const QFont& font, std::function<void(bool keepText)> ended)
    : field_(new QLineEdit(&parent))
{
    field_->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #14161b; color: #d8dbe2; border: 1px solid #00b4ff;"
        " border-radius: 2px; padding: 0 6px; selection-background-color: #00b4ff;"
        " selection-color: #1b1d23; }"));
    field_->setFont(font);
    field_->hide();
    // The callback runs on every end the watch reports, whether or not editing_ is set.
    watch_ = std::make_unique<EditEndWatch>(
        *field_, [ended = std::move(ended)](EditEndWatch::End end) { ended(end != EditEndWatch::End::Escape); });
}

InPlaceEditor::~InPlaceEditor() = default;

void InPlaceEditor::Show(const QRect& area, const QString& text)
{
    field_->setGeometry(area);
    field_->setText(text);
    field_->selectAll();
    editing_ = true;
    field_->show();
    field_->setFocus(Qt::OtherFocusReason);
}

void InPlaceEditor::Move(const QRect& area)
{
    field_->setGeometry(area);
}

QString InPlaceEditor::End()
{
    editing_ = false;
    const QString typed = field_->text();
    field_->hide();
    return typed;
}
