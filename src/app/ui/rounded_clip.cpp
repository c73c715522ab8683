/*
 * Masks a widget to a rounded outline, cut anew at each resize to fit the size.
 */
#include "app/ui/rounded_clip.h"

#include <QRegion>
#include <QResizeEvent>

namespace verallo {

void RoundedClip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setMask(QRegion(roundedPath(QRectF(rect()), m_radii).toFillPolygon().toPolygon()));
}

} // namespace verallo
