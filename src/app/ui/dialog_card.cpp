#include "app/ui/dialog_card.h"

#include "app/theme/app_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

DialogCard::DialogCard(QWidget* parent) : QWidget(parent) {}

DialogCard* DialogCard::around(QWidget* child, const QMargins& margins) {
    auto* card = new DialogCard;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(margins);
    layout->addWidget(child);
    return card;
}

DialogCard* DialogCard::withColumn(int width, QVBoxLayout*& column) {
    auto* card = new DialogCard;
    card->m_width = width;
    card->setMaximumWidth(width);
    column = new QVBoxLayout(card);
    // A little less below: the buttons that usually end a dialog carry their own padding.
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    return card;
}

void DialogCard::addActions(QVBoxLayout* column, int width, QPushButton* decline, QPushButton* accept) {
    const QMargins inset = column->contentsMargins();
    const int inner = width - inset.left() - inset.right();
    if (decline->sizeHint().width() + accept->sizeHint().width() + 8 <= inner) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch();
        buttons->addWidget(decline);
        buttons->addWidget(accept);
        column->addLayout(buttons);
    } else {
        column->addWidget(accept, 0, Qt::AlignRight);
        column->addWidget(decline, 0, Qt::AlignRight);
    }
}

QSize DialogCard::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    if (m_width <= 0)
        return hint;
    // A width set on the card afterwards (wider for large text) holds over the one it was made with.
    const int width = std::max(minimumWidth(), std::min(m_width, maximumWidth()));
    hint.setWidth(width);
    if (hasHeightForWidth())
        hint.setHeight(heightForWidth(width));
    return hint;
}

void DialogCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(AppColors::card());
    // Half a pixel in, so the one-pixel line lands on whole pixels.
    painter.setPen(QPen(AppColors::separator(), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

} // namespace verallo
