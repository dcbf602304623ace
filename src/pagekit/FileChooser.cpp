/*
 * Implements the dialog chooser with one helper. The helper runs Qt's non-native file dialog in
 * save or open mode and returns the first selected path, or an empty text.
 */
#include "pagekit/FileChooser.h"

#include "ui/MWindow.h"
#include "ui/ModalLoops.h"
#include "ui/QtText.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

Text Choose(MWindow& parent, const Text& filter, bool save)
{
    // No parent widget: the window may go while the dialog runs (RunDialog).
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(ToQString(filter));
    if (RunDialog(dialog, &parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    // An open choice must name an existing file; a typed path that does not exist counts as
    // cancelled.
    if (!save && !QFileInfo::exists(path))
        return {};
    return ToText(path);
}

} // namespace

Text DialogFileChooser::ChooseSaveFile(MWindow& parent, const Text& filter)
{
    return Choose(parent, filter, true);
}

Text DialogFileChooser::ChooseOpenFile(MWindow& parent, const Text& filter)
{
    return Choose(parent, filter, false);
}
