/*
 * Brings a newly chosen branch in by a single progress value from 0 to 1, which sets both the
 * child's sideways offset and the strength of a page-coloured veil above it. setBranch() rewinds
 * that value and starts the animation; each tick stores the new value and calls place(), which
 * applies it to the child and the veil. Resizing goes through place() too, so a running slide
 * keeps its position.
 */
#include "app/shell/tab_fade.h"

#include "app/theme/app_colors.h"
#include "app/ui/accessible_node.h"
#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"

#include <QPainter>

namespace verallo {

namespace {

// Fading the branch itself would need an opacity effect over screens that carry effects of their own; a veil
// of the page colour that clears gives the same look.
class FadeVeil : public QWidget {
public:
    explicit FadeVeil(TabFade* fade) : QWidget(fade), m_fade(fade) {
        // The veil covers the whole child, so without this it would take the clicks meant for the
        // branch during the fade.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal veil = 1 - m_fade->opacity();
        if (veil <= 0)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(AppColors::background(), veil));
    }

private:
    TabFade* m_fade;
};

} // namespace

TabFade::TabFade(QWidget* child, int branch, QWidget* parent)
    : QWidget(parent), m_child(child), m_veil(new FadeVeil(this)), m_branch(branch) {
    child->setParent(this);
    child->show();
    m_veil->hide();
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kDurationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        place();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        place();
    });
}

void TabFade::setBranch(int branch) {
    if (branch == m_branch)
        return;
    const int old = m_branch;
    m_branch = branch;
    // Must come before the reduced-motion exit: a tick of a running animation would otherwise
    // overwrite the finished progress set there.
    m_animation.stop();
    if (reduceMotion()) {
        m_progress = 1;
        place();
        return;
    }
    m_direction = branch > old ? 1 : -1;
    m_progress = 0;
    place();
    m_animation.start();
}

qreal TabFade::offset() const {
    // Going to a higher branch at progress 0.25 gives 1 * 14 * 0.75 = 10.5, which place() rounds
    // to 11 px right of rest.
    return m_direction * kSlide * (1 - m_progress);
}

qreal TabFade::opacity() const {
    return easeOutCubic(m_progress);
}

void TabFade::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void TabFade::place() {
    if (m_child)
        m_child->setGeometry(QRect(QPoint(int(std::round(offset())), 0), size()));
    m_veil->setGeometry(rect());
    m_veil->setVisible(m_progress < 1);
    m_veil->raise();
    m_veil->update();
}

} // namespace verallo
