#pragma once

#include <QLoggingCategory>

namespace verallo {

// Failures the products feature survives: a photo not stored, a mirror refresh that did not run.
Q_DECLARE_LOGGING_CATEGORY(lcProducts)

} // namespace verallo
