#pragma once

#include "core/state/state.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace verallo {

// Where the user wants a file kept: the desktop's save dialog, which tests replace.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // The path chosen over `context`, starting from `suggestedName` in the documents folder (its extension
    // says what kind of file it is); none when the dialog was closed.
    virtual std::optional<QString> choose(QWidget* context, const QString& suggestedName) = 0;
};

// The system's save dialog.
class DesktopSaveFileDialog : public SaveFileDialog {
public:
    std::optional<QString> choose(QWidget* context, const QString& suggestedName) override;
};

extern const Provider<std::shared_ptr<SaveFileDialog>> saveFileDialogProvider;

} // namespace verallo
