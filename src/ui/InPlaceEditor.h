#pragma once

#include <QString>

#include <functional>
#include <memory>

class EditEndWatch;
class QFont;
class QLineEdit;
class QRect;
class QWidget;

// The text field a list puts over one of its entries to edit it in place:
// hidden until Show, ended by Return or losing the focus (keep the text) or
// Escape (drop it). The field is a child of the list's widget.
class InPlaceEditor {
public:
    // ended runs when the user ends the editing, with whether to keep the text.
    InPlaceEditor(QWidget& parent, const QFont& font, std::function<void(bool keepText)> ended);
    ~InPlaceEditor();
    InPlaceEditor(const InPlaceEditor&) = delete;
    InPlaceEditor& operator=(const InPlaceEditor&) = delete;

    // Shows the field over area with the text selected, and focuses it.
    void Show(const QRect& area, const QString& text);
    void Move(const QRect& area);
    // Hides the field and returns its text; editing ends before the field
    // hides, since hiding takes its focus, which reports the end again.
    QString End();
    bool IsEditing() const { return editing_; }
    QLineEdit* Field() const { return field_; }

private:
    QLineEdit* field_ = nullptr; // owned by the parent widget
    std::unique_ptr<EditEndWatch> watch_;
    bool editing_ = false;
};
