/*
 * Shows a save dialog and suspends until it finishes, giving the chosen path, or nullopt when the
 * user cancels or no file is selected.
 */
#include "plugins/WidgetSaveFileDialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

QCoro::Task<std::optional<QString>> WidgetSaveFileDialog::chooseSavePath(QString suggestedName,
                                                                         QString mimeType) {
    QPointer<QFileDialog> dialog = new QFileDialog();
    // The dialog deletes itself once closed, and the QPointer then turns null; hence the null
    // check after the wait, before the result is read.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setMimeTypeFilters({mimeType});
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    dialog->selectFile(suggestedName);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}
