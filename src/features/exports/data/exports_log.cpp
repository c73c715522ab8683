/*
 * Defines the logging category behind lcExports under the name verallo.exports.
 */
#include "features/exports/data/exports_log.h"

namespace verallo {

Q_LOGGING_CATEGORY(lcExports, "verallo.exports")

} // namespace verallo
