/*
 * Defines the logging category the header declares, named "verallo.products" in log filter rules.
 */
#include "features/products/data/products_log.h"

namespace verallo {

Q_LOGGING_CATEGORY(lcProducts, "verallo.products")

} // namespace verallo
