#pragma once

#include "app/theme/app_colors.h"

#include <QColor>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace verallo {

// A half disc with a ring on the right edge of hero and notice cards. Only whether the alignment points to
// the top or to the bottom counts.
struct HalfDotDecor {
    ThemeColor color;
    Qt::Alignment alignment = Qt::AlignTop | Qt::AlignRight;
    qreal size = 76;

    void paint(QPainter& painter, const QSizeF& box) const;
    bool operator==(const HalfDotDecor&) const = default;
};

// The brand ornament: a fan of five coloured wedges rising from below the box, with a hub.
struct WedgesPainter {
    ThemeColor hubColor;
    qreal opacity = 1;

    void paint(QPainter& painter, const QSizeF& box) const;
    bool operator==(const WedgesPainter&) const = default;
};

// Paints a WedgesPainter over its area, behind other content; takes no input and is not read out.
class WedgesView : public QWidget {
    Q_OBJECT
public:
    explicit WedgesView(WedgesPainter wedges, QWidget* parent = nullptr);
    void setWedges(const WedgesPainter& wedges);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WedgesPainter m_wedges;
};

} // namespace verallo
