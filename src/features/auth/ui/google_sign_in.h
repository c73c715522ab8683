#pragma once

#include <QCoroTask>
#include <QWidget>

class QPainter;

namespace verallo {

// The four-colour Google G: a ring of blue, green, yellow and red arcs and a blue bar from the centre to the
// ring's right edge.
struct GoogleGPainter {
    static constexpr qreal kStroke = 4.2;
    void paint(QPainter& painter, const QSizeF& box) const;
};

// The G in a 22 × 22 box, for the front of the Google button.
class GoogleGMark : public QWidget {
    Q_OBJECT
public:
    explicit GoogleGMark(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The terms dialog of a new Google account: true only when the user ticked both boxes and chose
// "Crear cuenta".
QCoro::Task<bool> askGoogleTerms(QWidget* context);

} // namespace verallo
