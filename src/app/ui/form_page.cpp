/*
 * Provides the frame of a form page: a title bar, a scrolling column kept centred by its side
 * margins, and a router lookup. The column has no fixed width; each resize recomputes the margins
 * around it from the new width.
 */
#include "app/ui/form_page.h"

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

QMargins formPaddingFor(double width, double column) {
    constexpr double kMaxWidth = 2400;
    constexpr int kEdge = 24;
    // An infinite or undefined width counts as the maximum, so the conversion to int below stays
    // in range.
    const double w = std::isfinite(width) ? std::min(width, kMaxWidth) : kMaxWidth;
    // For a column of 420, a width of 1000 leaves 290 at each side; at 460 the half difference is
    // 20, so the edge of 24 wins and the column narrows to 412.
    const int side = std::max(kEdge, int((w - column) / 2));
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
    m_label = new TextBlock(title, soraStyle(appTextTheme().titleLarge, 20, -0.2), 1);
    m_label->setObjectName(QStringLiteral("title"));
    m_label->setAccessibleName(title);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    if (trailing)
        row->addWidget(trailing);
}

void FormTitleBar::setTitle(const QString& title) {
    m_title = title;
    m_label->setText(title);
}

FormColumn::FormColumn(QWidget* parent, int columnWidth) : QWidget(parent), m_columnWidth(columnWidth) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(0);
    // Margins for the width before the first resize; resizeEvent replaces them.
    m_column->setContentsMargins(formPaddingFor(width(), m_columnWidth));
    m_scroll = verticalScroll(m_content);
    outer->addWidget(m_scroll);
}

void FormColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_column->setContentsMargins(formPaddingFor(event->size().width(), m_columnWidth));
}

Router* routerOf(QWidget* screen, Router* given) {
    return given ? given : Router::showing(screen);
}

} // namespace verallo
