#pragma once

#include "app/theme/theme.h"

#include <QColor>
#include <QImage>
#include <QStringList>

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

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

// The texts under `root`, or only those under `within` (text blocks, labels, key buttons, check boxes),
// whose colour stands less than `minimum`:1 from what is behind them in `shot` (a render of `root` at `dpr`),
// each as "text (ratio)". What is behind a text is the most frequent other colour of its shown box.
QStringList lowContrastTexts(QWidget* root, const QImage& shot, qreal dpr, double minimum = 4.5,
                             QWidget* within = nullptr);

} // namespace verallo::test
