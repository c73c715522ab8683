#pragma once

#include <QRect>
#include <QSize>

class QScreen;

namespace verallo {

// The size the design asks of the window when it first opens.
inline constexpr QSize kDesignWindowSize{1280, 800};

// Room left around the window's content for its frame (the title bar above all), which the window system adds
// outside the size it is given.
inline constexpr QSize kWindowFrameAllowance{16, 48};

// The first size of a window whose design asks for `design`, on a screen whose available area (without the
// task bar) is `available`: the design's size where it fits, else as much of it as the area holds with the
// frame around it, so that nothing of the window (its buttons, its message bars) falls off the screen.
QSize firstWindowSize(const QSize& design, const QRect& available);

// firstWindowSize on `screen`, the design's size itself without one.
QSize firstWindowSize(const QSize& design, const QScreen* screen);

} // namespace verallo
