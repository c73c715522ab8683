#pragma once

#include <QByteArray>
#include <QCoroTask>

class QWidget;

namespace verallo {

class SoftDialog;

// "Mejorando la foto…" with a small progress mark over the page of `context`; it cannot be dismissed: the
// caller closes it (pop) when the work is done.
SoftDialog* openEnhancingDialog(QWidget* context);

// "¿Te gusta cómo quedó?": the photo before and after, side by side; true for "Usar la mejorada", false for
// "Dejar la original" or a dismissal.
QCoro::Task<bool> chooseEnhancedPhoto(QWidget* context, QByteArray before, QByteArray after);

} // namespace verallo
