#pragma once

#include <QLoggingCategory>

namespace verallo {

// Failures the exports survive: a saved copy whose folder could not be shown, an export that ended after its
// screen had gone.
Q_DECLARE_LOGGING_CATEGORY(lcExports)

} // namespace verallo
