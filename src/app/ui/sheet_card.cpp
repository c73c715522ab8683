#include "app/ui/sheet_card.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/vertical_scroll.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr int kPadding = 24;

// Asks for `width`, narrower in a narrower window, and for the whole height of its content at the width it
// gets, which the dialog bounds to the window.
class SheetCard : public DialogCard {
public:
    SheetCard(QWidget* body, int width, QWidget* footer, qreal maxHeightShare)
        : DialogCard(), m_width(width), m_maxHeightShare(maxHeightShare), m_body(body), m_footer(footer) {
        setMaximumWidth(width);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 10, 0, 0);
        layout->setSpacing(0);
        auto* handle = new QWidget;
        handle->setFixedSize(36, 4);
        setFillColor(handle, AppColors::separator());
        layout->addWidget(handle, 0, Qt::AlignHCenter);
        m_scroll = verticalScroll(body);
        QScrollArea* scroll = m_scroll;
        // It lies on the card; setWidget turned the body's background on.
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget { background: transparent; }"));
        body->setAutoFillBackground(false);
        layout->addWidget(scroll, 1);
        if (m_footer) {
            auto* box = new QWidget;
            auto* footerLayout = new QVBoxLayout(box);
            footerLayout->setContentsMargins(kPadding, 8, kPadding, 20);
            footerLayout->addWidget(m_footer);
            layout->addWidget(box);
        }
    }

    QSize sizeHint() const override {
        // Its text wraps at the width it was given when a narrow window gave it less than it asks for.
        const int given = testAttribute(Qt::WA_Resized) ? std::min(width(), m_width) : m_width;
        // Measured as if the scroll bar took its room, so that a body that fits never needs it.
        const int bodyWidth = given - m_scroll->verticalScrollBar()->sizeHint().width();
        const int forWidth = m_body->heightForWidth(bodyWidth);
        const int footer = m_footer ? m_footer->sizeHint().height() + 28 : 0;
        int height = 14 + (forWidth > 0 ? forWidth : m_body->sizeHint().height()) + 2 + footer;
        if (m_maxHeightShare < 1.0 && window() != this)
            height = std::min(height, int(window()->height() * m_maxHeightShare));
        return QSize(m_width, height);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        DialogCard::resizeEvent(event);
        // The height it asks for follows its width.
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }

private:
    int m_width;
    qreal m_maxHeightShare;
    QWidget* m_body;
    QWidget* m_footer;
    QScrollArea* m_scroll = nullptr;
};

} // namespace

void fitSheetAround(QWidget* inside) {
    for (QWidget* each = inside; each; each = each->parentWidget())
        if (auto* card = dynamic_cast<SheetCard*>(each)) {
            // The card's parent lays it out again and the dialog places it anew.
            card->updateGeometry();
            return;
        }
}

QWidget* sheetCard(const std::function<void(QVBoxLayout* column)>& fill, int width, QWidget* footer,
                   qreal maxHeightShare) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kPadding, 12, kPadding, 20);
    column->setSpacing(12);
    fill(column);
    return new SheetCard(body, width, footer, maxHeightShare);
}

} // namespace verallo
