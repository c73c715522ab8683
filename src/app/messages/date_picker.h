#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

// Shows a day, a month and a year to choose over the page of `context` under `title` ("Elige la fecha" when
// empty), starting at `initial` and kept from `first` to `last`; resumes with the date picked with "Aceptar",
// or nothing when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last,
                                           QString title = {});

} // namespace verallo
