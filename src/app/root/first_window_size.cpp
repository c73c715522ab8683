/*
 * Caps each side of the design by the area less the frame, never below one pixel: 1280x800 on an
 * area of 1366x728 gives 1280x680.
 */
#include "app/root/first_window_size.h"

#include <QScreen>

#include <algorithm>

namespace verallo {

QSize firstWindowSize(const QSize& design, const QRect& available) {
    if (!available.isValid())
        return design;
    const QSize room = available.size() - kWindowFrameAllowance;
    return QSize(std::max(1, std::min(design.width(), room.width())),
                 std::max(1, std::min(design.height(), room.height())));
}

QSize firstWindowSize(const QSize& design, const QScreen* screen) {
    return screen ? firstWindowSize(design, screen->availableGeometry()) : design;
}

} // namespace verallo
