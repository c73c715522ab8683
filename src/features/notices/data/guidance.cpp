#include "features/notices/data/guidance.h"

namespace verallo {

const Provider<bool> alertWatcherProvider{"alertWatcher", [](Ref&) { return false; }};

} // namespace verallo
