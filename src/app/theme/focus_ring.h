#pragma once

#include "app/theme/painting.h"

#include <QRectF>

class QKeyEvent;
class QPainter;

namespace verallo {

// Where the keyboard is, drawn the same on every focusable element of the kit: a 2 px ring in the accent
// along the inside of `box` (with `radii`), and inside it a hairline in the card colour, so that the ring
// still reads on a fill of the accent itself.
void paintFocusRing(QPainter& painter, const QRectF& box, const CornerRadii& radii);

// The same ring for a round element.
void paintFocusCircle(QPainter& painter, const QRectF& box);

// Whether `event` is held with Ctrl, Alt or Meta: a shortcut of the window (Ctrl+Enter charges the sale), not
// a key for the control that happens to have the focus.
bool isShortcutChord(const QKeyEvent& event);
// Whether `event` is Enter, the main key (Return) or the keypad's.
bool isEnterKey(const QKeyEvent& event);
// Whether `event` presses the focused element: Space, Return or Enter without Ctrl, Alt or Meta, not repeated
// by a held key.
bool isPressKey(const QKeyEvent& event);

} // namespace verallo
