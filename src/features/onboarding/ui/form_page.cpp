/*
 * Lays out form pages: a title bar, and a scrolling column whose side margins are worked out again
 * at each resize. Small helpers beside them find a screen's router and recolour a text style.
 */
#include "features/onboarding/ui/form_page.h"

#include "app/router/router.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace verallo {

// Centres a column of 420 until the sides would fall below 24: a width of 1000 gives sides of 290,
// while 400 gives -10, raised to 24. Widths above 2400 count as 2400, so the sides stop at 990. A
// width that is not finite does too, as it could not be converted to int.
QMargins formPaddingFor(double width) {
    constexpr double kMaxWidth = 2400;
    constexpr double kColumn = 420;
    constexpr int kEdge = 24;
    const double w = std::isfinite(width) ? std::min(width, kMaxWidth) : kMaxWidth;
    const int side = std::max(kEdge, int((w - kColumn) / 2));
    return QMargins(side, kEdge, side, kEdge);
}

FormTitleBar::FormTitleBar(const QString& title, QWidget* leading, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_title(title) {
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(leading ? 8 : 20, 4, 8, 4);
    row->setSpacing(4);
    if (leading)
        row->addWidget(leading);
    auto style = appTextTheme().titleLarge;
    auto* label = new TextBlock(title, soraStyle(style, 20, -0.2), 1);
    label->setObjectName(QStringLiteral("title"));
    label->setAccessibleName(title);
    row->addWidget(label, 1, Qt::AlignVCenter);
    if (trailing)
        row->addWidget(trailing);
}

FormColumn::FormColumn(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(0);
    m_column->setContentsMargins(formPaddingFor(width()));
    m_scroll = verticalScroll(m_content);
    outer->addWidget(m_scroll);
}

void FormColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_column->setContentsMargins(formPaddingFor(event->size().width()));
}

// The given router wins; the lookup happens only when it is null.
Router* routerOf(QWidget* screen, Router* given) {
    return given ? given : Router::showing(screen);
}

// Works on its own copy, so the caller's style keeps its colour.
TextStyle secondary(TextStyle style) {
    style.color = AppColors::secondaryLabel();
    return style;
}

} // namespace verallo
