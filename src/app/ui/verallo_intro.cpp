/*
 * Shows the brand intro in two forms: a mark that assembles itself inside a page, and a layer that
 * covers a child widget and then fades away. In both, an animation from 0 to 1 starts on the first
 * show and its value drives the painting. The overlay passes its value to the layer, which derives
 * the mark's progress and its own opacity from it. A skip and a normal end meet in finish(), which
 * removes the layer. One flag for the whole process keeps a second overlay from playing.
 */
#include "app/ui/verallo_intro.h"

#include "app/theme/app_colors.h"
#include "app/ui/dot_grid.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/verallo_mark_painter.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace verallo {

namespace {

bool& introPlayedFlag() {
    static bool played = false;
    return played;
}

// The full-screen intro over the overlay's child, redrawn from the controller on every frame.
class IntroLayer : public QWidget, public AccessibleNode {
public:
    explicit IntroLayer(VeralloIntroOverlay* overlay) : QWidget(overlay), m_overlay(overlay) {
        installKitAccessibility();
    }

    void setValue(qreal value) {
        m_value = value;
        update();
    }

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Button; }
    QString accessibleNodeLabel() const override { return QStringLiteral("Verallo, toca para omitir"); }
    bool accessibleNodePress() override {
        // Takes the same path as a tap. The layer is only scheduled for deletion there, so
        // returning from here is still valid.
        m_overlay->skip();
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal opacity = VeralloIntroOverlay::introOpacityAt(m_value);
        if (opacity <= 0)
            return;
        QPainter painter(this);
        if (opacity >= 1) {
            paintIntro(painter);
            return;
        }
        // The intro fades as one picture, not part by part.
        const qreal dpr = devicePixelRatioF();
        // The image is sized in device pixels: at a ratio of 2, an 800 by 600 layer gets 1600 by
        // 1200. Setting the ratio on it lets paintIntro keep using logical coordinates.
        QImage frame(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(dpr);
        frame.fill(Qt::transparent);
        {
            // The scope ends this painter before the frame is drawn from.
            QPainter framePainter(&frame);
            paintIntro(framePainter);
        }
        painter.setOpacity(opacity);
        painter.drawImage(QPointF(0, 0), frame);
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        m_overlay->skip();
    }

private:
    void paintIntro(QPainter& painter) {
        painter.fillRect(rect(), AppColors::background());
        DotGrid::paintGrid(painter, size(), 14, 0.07, true);
        const QSizeF markSize(112, 112);
        painter.save();
        painter.translate((width() - markSize.width()) / 2, (height() - markSize.height()) / 2);
        VeralloMarkPainter::themed(VeralloIntroOverlay::markProgressAt(m_value)).paint(painter, markSize);
        painter.restore();
    }

    VeralloIntroOverlay* m_overlay;
    qreal m_value = 0;
};

} // namespace

bool introPlayed() {
    return introPlayedFlag();
}

void markIntroPlayed() {
    introPlayedFlag() = true;
}

void resetIntroPlayedForTesting() {
    introPlayedFlag() = false;
}

VeralloIntroMark::VeralloIntroMark(int size, int durationMs, QWidget* parent) : QWidget(parent) {
    installKitAccessibility();
    setFixedSize(size, size);
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(std::max(1, durationMs));
    connect(&m_controller, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toReal()); });
}

void VeralloIntroMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    VeralloMarkPainter::themed(m_progress).paint(painter, size());
}

void VeralloIntroMark::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (reduceMotion())
        setProgress(1);
    else
        m_controller.start();
}

void VeralloIntroMark::mousePressEvent(QMouseEvent* event) {
    // Outside a run the tap is passed on to the parent widget.
    if (m_controller.state() != QAbstractAnimation::Running) {
        event->ignore();
        return;
    }
    // Moves the controller's own value to 1; stop() alone would leave it part way.
    m_controller.setCurrentTime(m_controller.duration());
    m_controller.stop();
    setProgress(1);
}

void VeralloIntroMark::setProgress(qreal progress) {
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

VeralloIntroOverlay::VeralloIntroOverlay(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
    if (m_child)
        m_child->setParent(this);
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(kDurationMs);
    // The cast holds because showEvent is the one place that fills m_layer, with an IntroLayer.
    // After finish() it is null and later values are dropped.
    connect(&m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (auto* layer = static_cast<IntroLayer*>(m_layer.data()))
            layer->setValue(value.toReal());
    });
    connect(&m_controller, &QVariantAnimation::finished, this, &VeralloIntroOverlay::finish);
}

// Stays at 1 up to 0.93, then falls in a straight line: 0.965 gives 0.5 and 1 gives 0.
qreal VeralloIntroOverlay::introOpacityAt(qreal v) {
    return std::clamp(1 - (v - 0.93) / 0.07, 0.0, 1.0);
}

// The mark is complete just as the fade begins: 0.465 gives 0.5 and 0.93 gives 1.
qreal VeralloIntroOverlay::markProgressAt(qreal v) {
    return std::clamp(v / 0.93, 0.0, 1.0);
}

void VeralloIntroOverlay::skip() {
    if (!m_playing)
        return;
    // Reaching the end can already run finish() through the finished signal; m_playing turns the
    // second call into a no-op.
    m_controller.setCurrentTime(m_controller.duration());
    m_controller.stop();
    finish();
}

void VeralloIntroOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    // The first show decides for good: an overlay that finds the intro played or motion reduced
    // does not play on a later show. Reduced motion leaves the shared flag unset.
    m_started = true;
    if (introPlayedFlag() || reduceMotion())
        return;
    introPlayedFlag() = true;
    m_playing = true;
    auto* layer = new IntroLayer(this);
    layer->setGeometry(rect());
    layer->show();
    layer->raise();
    // Stored before the start so that the first values find the layer.
    m_layer = layer;
    m_controller.start();
}

void VeralloIntroOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
    if (m_layer)
        m_layer->setGeometry(rect());
}

void VeralloIntroOverlay::finish() {
    if (!m_playing)
        return;
    m_playing = false;
    if (m_layer) {
        m_layer->hide();
        // A tap reaches this from the layer's own mouse handler, so it is hidden now and deleted
        // once control is back in the event loop.
        m_layer->deleteLater();
        m_layer = nullptr;
    }
}

} // namespace verallo
