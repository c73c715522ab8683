/*
 * Shows a bar at the bottom of its parent after a sale, with buttons to share, print or undo, and
 * removes it when its time is up. One clock drives both the shrinking line in paintEvent() and the
 * end of the bar's life. Undoing and running out of time both go through dismiss(), which also
 * deletes the bar, so a caller must not count on its pointer afterwards. Sharing and printing
 * leave the bar and its clock running. The bar is not in a layout of the parent, so it watches the
 * parent's size and places itself.
 */
#include "features/sales/ui/sale_undo_bar.h"

#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/clock_animation.h"
#include "app/ui/icon_button.h"
#include "app/ui/plain_label.h"
#include "features/sales/ui/sale_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace verallo {

namespace {

// The message bars' own colours: a dark bar in both themes.
AppTheme barTheme() {
    return buildTheme(themeIsDark() ? Brightness::Dark : Brightness::Light, themeIsHighContrast());
}

} // namespace

// Needs a parent that is not null, since it is watched and measured here. The bar shows itself and
// starts its clock before the constructor returns. Each callback may be empty, in which case its
// button calls nothing.
SaleUndoBar::SaleUndoBar(const QString& message, std::function<void()> onUndo, std::function<void()> onShare,
                         std::function<void()> onPrint, QWidget* parent)
    : QWidget(parent), m_life(new ClockAnimation(kLifeMs, this)) {
    setObjectName(QStringLiteral("saleUndoBar"));
    const AppTheme theme = barTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 11);
    row->setSpacing(6);
    auto* check = new QLabel(VrIcons::checkCircle.text());
    setTextStyle(check, VrIcons::font(30), AppColors::success());
    row->addWidget(check, 0, Qt::AlignVCenter);
    m_message = plainLabel(
        message, {.font = withWeight(theme.text.bodyMedium, 600).font, .color = theme.snackBarText});
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    row->addWidget(m_message, 1);
    m_share = new IconButton(sale_icons::share, 22, QStringLiteral("Compartir comprobante"));
    m_print = new IconButton(VrIcons::print, 22, QStringLiteral("Imprimir comprobante"));
    for (IconButton* button : {m_share, m_print}) {
        button->setFixedSize(44, 44);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    m_undo = new QPushButton(QStringLiteral("DESHACER"));
    m_undo->setObjectName(QStringLiteral("undoSale"));
    m_undo->setMinimumSize(112, 48);
    m_undo->setCursor(Qt::PointingHandCursor);
    // A white filled button on the dark bar, in heavy type.
    m_undo->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 900; border: none; "
                       "border-radius: 12px; padding: 0 14px; }")
            .arg(theme.snackBarText.name(), theme.snackBarBackground.name()));
    row->addWidget(m_undo, 0, Qt::AlignVCenter);

    connect(m_share, &QToolButton::clicked, this, [onShare] {
        if (onShare)
            onShare();
    });
    connect(m_print, &QToolButton::clicked, this, [onPrint] {
        if (onPrint)
            onPrint();
    });
    // The bar goes before the callback runs, so the button cannot be pressed a second time while
    // the sale is being undone. The callback held by this connection is still there after
    // dismiss(), because the deletion only comes later.
    connect(m_undo, &QPushButton::clicked, this, [this, onUndo] {
        dismiss();
        if (onUndo)
            onUndo();
    });
    connect(m_life, &ClockAnimation::progressChanged, this, [this] { update(); });
    connect(m_life, &ClockAnimation::finished, this, [this] { dismiss(); });

    // The order matters: the row is complete by now, so place() can measure it, and the bar has
    // its position before it is shown.
    parent->installEventFilter(this);
    place();
    show();
    raise();
    // A message that comes during its life shows above it, not over it.
    if (MessageBarManager* bars = MessageBarManager::forContext(this))
        bars->keepClear(this);
    m_life->start();
}

QString SaleUndoBar::message() const {
    return m_message->text();
}

// Hides at once but leaves the deletion to the event loop, as the calls come from signals of the
// bar's own children. A second call before that changes nothing more.
void SaleUndoBar::dismiss() {
    hide();
    deleteLater();
}

// Takes the parent's width less the margins, up to kMaxWidth, and centres the bar: 600 px in a
// parent of 1000 starts at x 200. The height follows from the message wrapped at that width and is
// at least 64. Without a height from the layout the size hint is used.
void SaleUndoBar::place() {
    QWidget* host = parentWidget();
    const int width = std::min(kMaxWidth, host->width() - 2 * kMargin);
    const int height = std::max(64, layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width)
                                                                        : sizeHint().height());
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}

// Only looks on: the parent still gets its resize event, and the bar moves along with the new
// size.
bool SaleUndoBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SaleUndoBar::paintEvent(QPaintEvent*) {
    const AppTheme theme = barTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.snackBarBackground);
    // The background is drawn first, with the widget's children painted on top afterwards.
    painter.drawPath(roundedPath(QRectF(rect()), kSoftCorners));
    // What is left of the bar's life, from full to empty.
    const qreal left = 1.0 - m_life->progress();
    painter.setBrush(theme.snackBarText);
    painter.drawRect(QRectF(12, height() - 5, (width() - 24) * left, 3));
}

} // namespace verallo
