#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

// Watches a text field for the ways editing ends: focus lost, Return (or
// Enter) and Escape. The two keys are consumed; the field keeps every other
// event.
class EditEndWatch : public QObject {
public:
    enum class End { FocusLost, Return, Escape };

    EditEndWatch(QLineEdit& editor, std::function<void(End)> ended);

    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::function<void(End)> ended_;
};
