/*
 * Builds the one registry at the first call and hands every caller the same object.
 */
#include "app/root/app_registry.h"

namespace verallo {

AppRegistry& appRegistry() {
    static AppRegistry registry;
    return registry;
}

} // namespace verallo
