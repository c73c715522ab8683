#include "app/messages/date_picker.h"

#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 360;

QWidget* buildPicker(SoftDialog& dialog, QDate initial, QDate first, QDate last) {
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(plainLabel(QStringLiteral("Elige la fecha"), appTextTheme().titleLarge));
    auto* calendar = new QCalendarWidget;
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
