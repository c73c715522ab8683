// A core source that uses a widget. Built against the core library alone it must not compile.
#include "core/time/clock.h"

#ifndef VERALLO_PROBE_CONTROL
#include <QWidget>
#endif

int main() {
#ifndef VERALLO_PROBE_CONTROL
    QWidget widget;
    widget.show();
#endif
    return verallo::appClock().nowMs() > 0 ? 0 : 1;
}
