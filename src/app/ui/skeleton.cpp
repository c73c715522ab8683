/*
 * Draws loading placeholders and the light that sweeps over them. Each `Skeleton` has one looping
 * controller, which writes `m_value` and asks the effect to repaint; the effect renders the whole
 * child tree and lays the band on it. Showing, hiding and the reduced motion setting start, pause
 * or stop that controller. The list, figure and hero kinds only build a child and hand it to
 * `Skeleton`.
 */
#include "app/ui/skeleton.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/ui/reduced_motion.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

// Paints the band of light over the painted pixels of the shapes only: the gradient is composited onto
// the rendered shapes with source-atop, so the background under them stays untouched.
class SkeletonShimmer : public QGraphicsEffect {
public:
    explicit SkeletonShimmer(Skeleton* skeleton) : QGraphicsEffect(skeleton), m_skeleton(skeleton) {}

protected:
    void draw(QPainter* painter) override {
        QPoint at;
        // `at` is where the unpadded pixmap belongs in logical coordinates; it is drawn back at
        // that point below.
        QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &at, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        // Paused (off screen) keeps the band where it was; stopped (reduced motion) has none.
        if (m_skeleton->m_controller.state() != QAbstractAnimation::Stopped) {
            // The pixmap's size is in device pixels: 600 at a ratio of 2 is a box 300 wide.
            const qreal dpr = pixmap.devicePixelRatio();
            const QRectF box(QPointF(0, 0), QSizeF(pixmap.size()) / dpr);
            // Box units: -1 is the left edge, 1 the right edge.
            const qreal u = Skeleton::bandCentreAt(m_skeleton->m_value);
            const auto toX = [&](qreal unit) { return box.left() + (unit + 1) / 2 * box.width(); };
            // The band is as wide as the box. For a box 300 wide it runs from -150 to 150 at value
            // 0, from 75 to 375 at 0.5 and from 300 to 600 at 1, so it has left the box when the
            // loop starts over.
            QLinearGradient band(QPointF(toX(u - 1), 0), QPointF(toX(u + 1), 0));
            const QColor sheen = Skeleton::sheenColor();
            band.setColorAt(0, withOpacity(sheen, 0));
            band.setColorAt(0.5, withOpacity(sheen, 0.85));
            band.setColorAt(1, withOpacity(sheen, 0));
            // This painter ends with the block, before the pixmap is drawn with the outer one.
            QPainter p(&pixmap);
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.fillRect(box, band);
        }
        painter->drawPixmap(at, pixmap);
    }

private:
    Skeleton* m_skeleton;
};

namespace {

constexpr qreal kFrameRadius = 18;

// Linear in each channel, alpha included: 0.5 towards 1.0 with `t` 0.6 gives 0.8. Both colours are
// turned into RGB first so that their channels can be compared.
QColor mix(const QColor& from, const QColor& to, qreal t) {
    const QColor a = from.toRgb(), b = to.toRgb();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// The card frame shared by the card stand-ins.
void paintFrame(QWidget* widget) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::separator(), 1));
    painter.setBrush(AppColors::card());
    // The half pixel inset keeps the whole 1 px outline inside the widget, since a pen is centred
    // on its path.
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius,
                            kFrameRadius);
}

class SkeletonFrame : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { paintFrame(this); }
};

SkeletonLine* line(std::optional<int> width, int height, qreal radius) {
    return new SkeletonLine(width, height, radius);
}

} // namespace

Skeleton::Skeleton(QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child), m_effect(new SkeletonShimmer(this)) {
    installKitAccessibility();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Set on the skeleton and not on single shapes, so one band crosses them all together. The
    // widget takes ownership of the effect.
    setGraphicsEffect(m_effect);
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(kCycleMs);
    // Loops until stopped. Nothing starts here; the first `showEvent` does that.
    m_controller.setLoopCount(-1);
    connect(&m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toReal();
        m_effect->update();
    });
    connect(&MotionSettings::instance(), &MotionSettings::changed, this, [this] {
        // A hidden skeleton can skip the change, as `showEvent` reads the setting again.
        if (isVisible())
            syncMotion();
    });
}

Skeleton::~Skeleton() {
    // The effect reads this skeleton's controller; it must go while the skeleton is whole.
    m_controller.stop();
    // Passing null deletes the effect now; left to the `QWidget` destructor, it would outlive
    // `m_controller`.
    setGraphicsEffect(nullptr);
}

QColor Skeleton::placeholderColor() {
    return AppColors::track();
}

QColor Skeleton::sheenColor() {
    return mix(AppColors::track(), AppColors::card(), 0.6);
}

void Skeleton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncMotion();
}

void Skeleton::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Pausing keeps the position, so the sweep goes on from there when shown again.
    m_controller.pause();
}

// Brings the controller in line with the motion setting; calling it again is harmless, since a
// running animation is left alone.
void Skeleton::syncMotion() {
    if (reduceMotion()) {
        m_controller.stop();
        // Stopping leaves the last value behind, so it is reset by hand. The update then repaints
        // without the band.
        m_value = 0;
        m_effect->update();
        return;
    }
    if (m_controller.state() == QAbstractAnimation::Paused)
        m_controller.resume();
    else if (m_controller.state() == QAbstractAnimation::Stopped)
        m_controller.start();
}

// Without a width only the height is fixed, and the expanding policy lets the layout stretch the
// line.
SkeletonLine::SkeletonLine(std::optional<int> width, int height, qreal radius, QWidget* parent)
    : QWidget(parent), m_width(width), m_height(height), m_radius(radius) {
    if (m_width)
        setFixedSize(*m_width, height);
    else {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void SkeletonLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Skeleton::placeholderColor());
    // A radius of half the side makes a disc, as the hero card's 64 by 64 line with radius 32
    // does.
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

SkeletonCard::SkeletonCard(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    // No common spacing, because the gaps differ and are added one by one. In a card 300 wide the
    // margins, the square, the gaps and the end bar take 156, which leaves 144 for the middle
    // column.
    row->setSpacing(0);
    row->addWidget(line(44, 44, 12), 0, Qt::AlignVCenter);
    row->addSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(line(std::nullopt, 14, 7));
    column->addSpacing(8);
    column->addWidget(line(96, 11, 7));
    row->addLayout(column, 1);
    row->addSpacing(12);
    row->addWidget(line(56, 18, 7), 0, Qt::AlignVCenter);
}

void SkeletonCard::paintEvent(QPaintEvent*) {
    paintFrame(this);
}

namespace {

QWidget* listOfCards(int count, QMargins padding) {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(padding);
    column->setSpacing(10);
    for (int i = 0; i < count; ++i)
        column->addWidget(new SkeletonCard);
    // Takes the spare height, so the cards stay together at the top.
    column->addStretch();
    return list;
}

QWidget* figureCard(int lines) {
    auto* frame = new SkeletonFrame;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(0);
    column->addWidget(line(120, 12, 7), 0, Qt::AlignLeft);
    column->addSpacing(12);
    column->addWidget(line(180, 32, 10), 0, Qt::AlignLeft);
    column->addSpacing(18);
    // Odd lines fill the width and even ones are 220 wide, like the ragged end of a paragraph. The
    // last line is followed by its gap too, so 28 px lie under it with the margin.
    for (int i = 1; i <= lines; ++i) {
        if (i % 2 == 1)
            column->addWidget(line(std::nullopt, 10, 7));
        else
            column->addWidget(line(220, 10, 7), 0, Qt::AlignLeft);
        column->addSpacing(10);
    }
    return frame;
}

QWidget* heroCard() {
    auto* frame = new SkeletonFrame;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(line(96, 11, 7));
    column->addSpacing(14);
    column->addWidget(line(170, 48, 12));
    column->addSpacing(14);
    column->addWidget(line(120, 12, 7));
    row->addLayout(column, 1);
    row->addWidget(line(64, 64, 32), 0, Qt::AlignVCenter);
    return frame;
}

} // namespace

// The child is built before the base class exists, hence by a free function that needs nothing
// from this object.
SkeletonList::SkeletonList(int count, QMargins padding, QWidget* parent)
    : Skeleton(listOfCards(count, padding), parent) {}

SkeletonFigureCard::SkeletonFigureCard(int lines, QWidget* parent) : Skeleton(figureCard(lines), parent) {}

SkeletonHeroCard::SkeletonHeroCard(QWidget* parent) : Skeleton(heroCard(), parent) {}

} // namespace verallo
