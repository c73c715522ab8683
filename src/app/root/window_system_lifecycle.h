#pragma once

namespace verallo {

class LifecycleSource;

// Makes `source` follow the window system's reports of the application's state from now on. Needs the
// QGuiApplication; without one it does nothing.
void followWindowSystem(LifecycleSource& source);

} // namespace verallo
