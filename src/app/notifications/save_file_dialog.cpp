/*
 * Asks the user for a save path through the system's dialog, starting in the documents folder with
 * a filter chosen from the suggested name. It only returns the path; writing the file is left to
 * the caller. The provider hands the dialog out by its abstract type.
 */
#include "app/notifications/save_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace verallo {

namespace {

// The dialog's filter for a file named like `name`: its kind by its extension.
QString filterFor(const QString& name) {
    // Only what follows the last dot counts, in any case: "Report.XLSX" gets the Excel filter,
    // while "a.csv.bak" or a name without an extension gets the text one.
    const QString extension = QFileInfo(name).suffix().toLower();
    if (extension == QLatin1String("xlsx"))
        return QStringLiteral("Excel (*.xlsx)");
    if (extension == QLatin1String("csv"))
        return QStringLiteral("CSV (*.csv)");
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("PDF (*.pdf)");
    return QStringLiteral("Texto (*.txt)");
}

} // namespace

std::optional<QString> DesktopSaveFileDialog::choose(QWidget* context, const QString& suggestedName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        QFileDialog::getSaveFileName(context, QStringLiteral("Guardar como archivo"),
                                     QDir(folder).filePath(suggestedName), filterFor(suggestedName));
    // An empty path is how Qt reports a cancelled dialog.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

const Provider<std::shared_ptr<SaveFileDialog>> saveFileDialogProvider{
    "saveFileDialog",
    [](Ref&) -> std::shared_ptr<SaveFileDialog> { return std::make_shared<DesktopSaveFileDialog>(); }};

} // namespace verallo
