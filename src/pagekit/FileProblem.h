#pragma once

#include "base/Text.h"

class MWindow;
class TextCatalogue;

// Tells the user in a message box over parent that the file could not be
// written, with its path, under the caption text (the action's name). Waits
// for the answer.
void TellFileNotWritten(MWindow* parent, const TextCatalogue& texts, int captionText, const Text& path);
