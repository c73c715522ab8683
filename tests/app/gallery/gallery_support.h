#pragma once

#include "app/theme/theme.h"

#include <QColor>
#include <QImage>

#include <functional>

class QLabel;
class QWidget;

namespace verallo::test {

// `widget` with its children drawn at `dpr` image pixels per widget pixel, over the page background.
QImage renderAt(QWidget* widget, qreal dpr = 1);
// The same over `background`.
QImage renderAt(QWidget* widget, qreal dpr, const QColor& background);

// A plain-text label in `style` that keeps to one line.
QLabel* oneLineLabel(const QString& text, const TextStyle& style);

// Whether the pixels sampled every `step` pixels across and down all match the first one: a shot that drew
// nothing. A null image counts as one colour.
bool isOneColour(const QImage& image, int step = 1);

// Shows `screen` at `size`, saves it light to "<fileBase>-light.png", switches the theme to dark at run time,
// saves "<fileBase>-dark.png" and switches back; `settle` lets the screen follow each change. Each shot must
// draw something and its texts must read (`within`: only the texts over that one, a dialog).
void shootLightAndDark(QWidget* screen, QSize size, const QString& fileBase,
                       const std::function<void()>& settle, QWidget* within = nullptr);

} // namespace verallo::test
