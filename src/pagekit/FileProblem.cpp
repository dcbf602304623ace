/*
 * Builds the not-written message from a catalogue text with the path on its own line, and shows it
 * in a one-button box.
 */
#include "pagekit/FileProblem.h"

#include "pagekit/CUIMessageBox.h"
#include "pagekit/TextCatalogue.h"

namespace {

constexpr int kTextNotWritten = 474;

} // namespace

void TellFileNotWritten(MWindow* parent, const TextCatalogue& texts, int captionText, const Text& path)
{
    ShowMessageBox(parent, texts.LoadText(kTextNotWritten) + u"\n" + path, texts.LoadText(captionText),
                   CUIMessageBox::kStyleOneButton, texts);
}
