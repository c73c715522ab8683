#pragma once

#include <QCoroTask>
#include <QString>
#include <QTime>

#include <optional>

class QWidget;

namespace verallo {

// Shows an hour and a minute to choose over the page of `context` under `title`, starting at `initial`;
// resumes with the time picked with "Aceptar", or nothing when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString title);

} // namespace verallo
