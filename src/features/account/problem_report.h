#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace verallo {

class ProviderContainer;

// The e-mail of a problem report to support: its subject, and a body that names the business (`business`, or
// "sin negocio" without one), the version with its build and the screen at `path`, then leaves room for the
// user's own words.
QUrl problemReportLink(const std::optional<QString>& business, const QString& path);

// Opens the problem report for the business and the screen the user is on now in the desktop's e-mail
// program, without waiting; where nothing opens it, nothing happens.
void reportProblem(ProviderContainer& container);

} // namespace verallo
