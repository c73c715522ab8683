#include "app/messages/date_picker.h"

#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/themed_text.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 360;

// A chevron of the icon font in the theme's label colour, for the calendar's month buttons.
QIcon chevron(char32_t glyph) {
    QPixmap pixmap(QSize(48, 48));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(AppColors::label());
    painter.setFont(VrIcons::font(40));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, vrIconText(glyph));
    return QIcon(pixmap);
}

// The stock calendar in the theme's colours (weekends like other days, the chosen day in the accent), taken
// again when the theme changes.
class ThemedCalendar : public QCalendarWidget {
public:
    ThemedCalendar() { restyle(); }

protected:
    bool event(QEvent* event) override {
        const bool handled = QCalendarWidget::event(event);
        if (!m_restyling &&
            (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::StyleChange))
            restyle();
        return handled;
    }

private:
    void restyle() {
        m_restyling = true;
        if (auto* previous = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
            previous->setIcon(chevron(0xE5CB));
        if (auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
            next->setIcon(chevron(0xE5CC));
        QTextCharFormat plain;
        plain.setForeground(AppColors::label());
        setWeekdayTextFormat(Qt::Saturday, plain);
        setWeekdayTextFormat(Qt::Sunday, plain);
        QTextCharFormat header;
        header.setForeground(AppColors::secondaryLabel());
        header.setBackground(AppColors::card());
        setHeaderTextFormat(header);
        setStyleSheet(
            QStringLiteral(
                "QWidget#qt_calendar_navigationbar { background: %1; border-radius: 10px; }"
                "QToolButton { color: %2; background: transparent; font-weight: 600; padding: 4px; }"
                "QToolButton::menu-indicator { image: none; }"
                "QAbstractItemView { background: %3; color: %2; selection-background-color: %4;"
                " selection-color: %5; outline: none; }"
                "QAbstractItemView:disabled { color: %6; }")
                .arg(AppColors::fill().name(), AppColors::label().name(), AppColors::card().name(),
                     AppColors::accent().name(), AppColors::onAccent().name(),
                     AppColors::secondaryLabel().name()));
        m_restyling = false;
    }

    bool m_restyling = false;
};

QWidget* buildPicker(SoftDialog& dialog, QDate initial, QDate first, QDate last) {
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(
        new ThemedText(QStringLiteral("Elige la fecha"), [] { return appTextTheme().titleLarge; }));
    auto* calendar = new ThemedCalendar;
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setLocale(QLocale(QLocale::Spanish));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* accept = new QPushButton(QStringLiteral("Aceptar"));
    accept->setObjectName(QStringLiteral("accept"));
    accept->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
    QObject::connect(accept, &QPushButton::clicked, &dialog,
                     [&dialog, calendar] { dialog.pop(calendar->selectedDate()); });
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog,
                     [&dialog](const QDate& date) { dialog.pop(date); });
    return card;
}

} // namespace

QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last) {
    const QVariant picked = co_await showSoftDialog(context, [initial, first, last](SoftDialog& dialog) {
        return buildPicker(dialog, initial, first, last);
    });
    if (!picked.isValid() || !picked.canConvert<QDate>())
        co_return std::nullopt;
    co_return picked.toDate();
}

} // namespace verallo
