#pragma once

#include "ui/MDialog.h"

#include <QString>

#include <ostream>
#include <vector>

// A text that a control does not show whole: drawn shortened (with "…" or
// cut), or reaching past the control's rectangle.
struct TextMisfit {
    int id = 0;
    QString text;  // what the control was given
    QString shown; // the line it drew
    int needed = 0;    // width (or, wrapped, height) the text takes
    int available = 0; // what the control has for it
};

std::ostream& operator<<(std::ostream& out, const TextMisfit& misfit);

// Paints every visible control of the window the way it paints itself and
// reports each text that it draws shortened or out of its rectangle. Texts are
// compared with the control's own text and its list or combo entries.
std::vector<TextMisfit> FindTextMisfits(const MDialog& window);
