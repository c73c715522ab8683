#pragma once

#include "app/ui/soft_dialog.h"

#include <QCoroTask>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace verallo {

// The surface of a bottom sheet: a handle, then the column that `fill` fills, `width` wide, as tall as its
// content asks and scrolling when the window is shorter (or when the content would take more than
// `maxHeightShare` of the window's height); `footer`, when given, stays below the scrolling part.
QWidget* sheetCard(const std::function<void(QVBoxLayout* column)>& fill, int width = 440,
                   QWidget* footer = nullptr, qreal maxHeightShare = 1.0);

// The sheet holding `inside` takes the height its content now asks (after content was added to it).
void fitSheetAround(QWidget* inside);

// Opens a sheet along the bottom of the window of `context` and resumes with what it handed to the function
// `build` gave it (none when it was dismissed); the sheet closes once it hands something over.
template <typename T>
QCoro::Task<std::optional<T>>
askInSheet(QWidget* context, std::function<QWidget*(SoftDialog& dialog, std::function<void(T)> done)> build) {
    auto answer = std::make_shared<std::optional<T>>();
    SoftDialog* dialog = openSoftDialog(context, [answer, build](SoftDialog& opened) -> QWidget* {
        QPointer<SoftDialog> guarded(&opened);
        return build(opened, [answer, guarded](T value) {
            if (!guarded || guarded->isClosing())
                return;
            *answer = std::move(value);
            guarded->pop(true);
        });
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    co_await dialog->result();
    co_return *answer;
}

} // namespace verallo
