#pragma once

#include <QCoroTask>
#include <QDate>

#include <optional>

class QWidget;

namespace verallo {

// Shows a calendar over the page of `context` starting at `initial`, from `first` to `last`; resumes with the
// date picked with "Aceptar", or nothing when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last);

} // namespace verallo
