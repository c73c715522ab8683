// A core source that asks the window system. Built against the core library alone it must not compile.
#include "core/time/clock.h"

#ifndef VERALLO_PROBE_CONTROL
#include <QGuiApplication>
#endif

int main() {
#ifndef VERALLO_PROBE_CONTROL
    return QGuiApplication::applicationState() == Qt::ApplicationActive ? 0 : 1;
#else
    return verallo::appClock().nowMs() > 0 ? 0 : 1;
#endif
}
