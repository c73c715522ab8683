/*
 * Builds a clickable row of icon, label and check mark, where the check fades as the row is chosen
 * or not. setChosen hands the state to FadingCheck, which keeps one opacity value, moves it by
 * animation or at once, and repaints from it. A click does not itself move the check here: that
 * takes a call to setChosen.
 */
#include "features/exports/ui/export_kind_row.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"

#include <QHBoxLayout>
#include <QPainter>

namespace verallo {

namespace {

constexpr int kCheckMs = 160;

} // namespace

FadingCheck::FadingCheck(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toReal();
        update();
    });
}

void FadingCheck::setShown(bool shown, int ms) {
    // A repeated state still goes through during a fade, so setShown(true, 0) can end a running
    // fade-in at once.
    if (shown == m_shown && m_fade.state() != QAbstractAnimation::Running)
        return;
    m_shown = shown;
    m_fade.stop();
    const qreal target = shown ? 1.0 : 0.0;
    const int duration = motionDur(ms);
    if (duration <= 0) {
        m_opacity = target;
        update();
        return;
    }
    // Starting from the present opacity avoids a jump on reversal: hidden at 0.4, it fades from
    // 0.4 to 0.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(target);
    m_fade.setDuration(duration);
    m_fade.start();
}

void FadingCheck::paintEvent(QPaintEvent*) {
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.setFont(VrIcons::font(22).current());
    painter.setPen(QColor(AppColors::accent()));
    painter.drawText(rect(), Qt::AlignCenter, VrIcons::check.text());
}

ExportKindRow::ExportKindRow(VrIcon icon, QString label, std::function<void()> onChoose, QWidget* parent)
    : FoldHeader(12, std::move(onChoose), parent), m_label(std::move(label)) {
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new TileIcon(icon), 0, Qt::AlignVCenter);
    row->addWidget(new TextBlock(m_label, text.bodyLarge, 2), 1, Qt::AlignVCenter);
    m_check = new FadingCheck;
    m_check->setObjectName(QStringLiteral("check"));
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    // Clicks on the parts must reach the row, so this runs after the layout has made them all its
    // children.
    for (QWidget* part : findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleLabel(m_label);
}

void ExportKindRow::setChosen(bool chosen, bool animate) {
    m_check->setShown(chosen, animate ? kCheckMs : 0);
    // The check is only painted, so the accessible label has to carry the state too.
    setAccessibleLabel(chosen ? m_label + QStringLiteral(", elegido") : m_label);
}

} // namespace verallo
