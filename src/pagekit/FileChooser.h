#pragma once

#include "base/Text.h"

class MWindow;

// The file choices of a page: which file to write or to read. The page asks
// through this interface so that tests can answer without a dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen path, empty when cancelled. filter is a Qt name filter such
    // as "Macro (*.xml)". Saving asks before a file is overwritten.
    virtual Text ChooseSaveFile(MWindow& parent, const Text& filter) = 0;
    // An existing file; empty when cancelled.
    virtual Text ChooseOpenFile(MWindow& parent, const Text& filter) = 0;
};

// Qt's own file dialog (not the desktop's), modal over the parent, so that
// it looks and behaves the same on every desktop and the automation driver
// can answer it (its `file` command).
class DialogFileChooser : public FileChooser {
public:
    Text ChooseSaveFile(MWindow& parent, const Text& filter) override;
    Text ChooseOpenFile(MWindow& parent, const Text& filter) override;
};
