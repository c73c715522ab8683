/*
 * Builds one LifecycleSource on the first call and shares it afterwards.
 */
#include "core/lifecycle/lifecycle_source.h"

namespace verallo {

std::shared_ptr<LifecycleSource> appLifecycle() {
    static const auto source = std::make_shared<LifecycleSource>();
    return source;
}

} // namespace verallo
