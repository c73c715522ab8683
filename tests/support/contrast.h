#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

class QWidget;

namespace verallo::test {

// The contrast ratio of two colours as the accessibility guidelines define it, from 1 to 21; a translucent
// `text` is first laid over `background`.
double contrastRatio(const QColor& text, const QColor& background);

// A text on screen: what it says, the colour it is drawn in and the colour drawn around it.
struct ShownText {
    QString text;
    QString widget;
    QColor color;
    QColor background;
    // A glyph of the icon font: a picture, which needs 3:1 where text needs 4.5:1.
    bool icon = false;
    double ratio() const { return contrastRatio(color, background); }
    double required() const { return icon ? 3.0 : 4.5; }
};

// Every visible text (QLabel, TextBlock, an enabled KeyButton's label on its box, a QCheckBox's) with text or
// an icon lying wholly inside `window`, with its text colour and the colour that lies around it in `shot`, a
// picture of the whole of `window` (at any device pixel ratio). Given `within` (a dialog over the window),
// only the texts under it.
std::vector<ShownText> shownTexts(QWidget* window, const QImage& shot, QWidget* within = nullptr);

// Checks that every text of shownTexts reads at the ratio it needs, each failure named with `name`; gives
// how many it checked.
int expectReadableTexts(QWidget* window, const QImage& shot, const QString& name, QWidget* within = nullptr);

} // namespace verallo::test
