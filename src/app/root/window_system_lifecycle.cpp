/*
 * Connects the application object's state signal to the lifecycle source, which is also the
 * connection's context, so destroying the source ends the updates.
 */
#include "app/root/window_system_lifecycle.h"

#include "core/lifecycle/lifecycle_source.h"

#include <QGuiApplication>

namespace verallo {

void followWindowSystem(LifecycleSource& source) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, &source,
                     [raw = &source](Qt::ApplicationState state) { raw->setState(state); });
}

} // namespace verallo
