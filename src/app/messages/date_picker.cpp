/*
 * Lets the user pick a date within a range from three linked lists in a dialog. The year decides
 * which months are offered, and year and month together decide the days, so the lists are always
 * refilled in the order year, month, day. The accept button closes the dialog with the date the
 * lists show at that moment, and pickDate turns that value, or its absence, into an optional.
 */
#include "app/messages/date_picker.h"

#include "app/theme/theme.h"
#include "app/ui/combo_field.h"
#include "app/ui/dialog_card.h"
#include "app/ui/labeled_field.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/time/spanish_dates.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr int kCardWidth = 380;

// Day, month and year as three lists: a date decades back is three choices away, where a calendar would take
// a click per month. Only dates from `first` to `last` can be chosen.
class DateFields : public QWidget {
public:
    // Needs `first` not later than `last`, as std::clamp requires; an `initial` outside the range
    // starts at the nearer end. The order of the steps matters: fillMonths reads the chosen year,
    // and fillDays the chosen year and month.
    DateFields(QDate initial, QDate first, QDate last) : m_first(first), m_last(last) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        m_day = addField(row, QStringLiteral("day"), QStringLiteral("Día"), 2);
        m_month = addField(row, QStringLiteral("month"), QStringLiteral("Mes"), 4);
        m_year = addField(row, QStringLiteral("year"), QStringLiteral("Año"), 3);
        // Every choice any of the lists can hold is shown whole: a month cut to "diciem…" or a year to "20…"
        // cannot be read.
        QStringList days, months, years;
        for (int day = 1; day <= 31; ++day)
            days << QString::number(day);
        for (int month = 1; month <= 12; ++month)
            months << spanishMonthName(month);
        for (int year = first.year(); year <= last.year(); ++year)
            years << QString::number(year);
        m_day->showWhole(days);
        m_month->showWhole(months);
        m_year->showWhole(years);
        // Newest year first. The number also goes in as item data, which findData and date() work
        // with instead of the visible text.
        for (int year = last.year(); year >= first.year(); --year)
            m_year->addItem(QString::number(year), year);
        m_year->setCurrentIndex(m_year->findData(std::clamp(initial, first, last).year()));
        fillMonths();
        m_month->setCurrentIndex(m_month->findData(std::clamp(initial, first, last).month()));
        fillDays();
        m_day->setCurrentIndex(m_day->findData(std::clamp(initial, first, last).day()));
        // Connected only after the first fill, so that setting the starting values does not
        // trigger refills halfway through.
        connect(m_year, &QComboBox::currentIndexChanged, this, [this] {
            fillMonths();
            fillDays();
        });
        connect(m_month, &QComboBox::currentIndexChanged, this, [this] { fillDays(); });
    }

    // Valid whenever the range is, since fillDays offers only days that exist in the chosen month
    // and lie in the range.
    QDate date() const {
        return QDate(m_year->currentData().toInt(), m_month->currentData().toInt(),
                     m_day->currentData().toInt());
    }

private:
    static ComboField* addField(QHBoxLayout* row, const QString& name, const QString& label, int stretch) {
        auto* box = new ComboField;
        box->setObjectName(name);
        box->setMinimumContentsLength(2);
        row->addWidget(new LabeledField(label, box), stretch, Qt::AlignTop);
        return box;
    }

    // The months of the chosen year that lie in the range; the chosen one stays when it still does.
    void fillMonths() {
        const int year = m_year->currentData().toInt();
        // Nothing is selected on the first call, so January stands in until the constructor sets
        // the real month.
        const int kept = m_month->currentData().isValid() ? m_month->currentData().toInt() : 1;
        // Clearing and refilling would otherwise emit currentIndexChanged and run fillDays on a
        // half-filled list. The new month is therefore not announced either, and the caller has to
        // run fillDays itself.
        const QSignalBlocker block(m_month);
        m_month->clear();
        // A month counts when any of its days lies in the range: its last day is not before
        // `first` and its first day not after `last`. With a range from 15 March 2024 to 10
        // February 2025, 2024 offers March to December and 2025 January and February.
        for (int month = 1; month <= 12; ++month)
            if (QDate(year, month, QDate(year, month, 1).daysInMonth()) >= m_first &&
                QDate(year, month, 1) <= m_last)
                m_month->addItem(spanishMonthName(month), month);
        // The offered months have no gaps, so a missing one lies before the first or after the
        // last, and the nearer end replaces it. In the range above, December 2024 becomes February
        // on a change to 2025, and February 2025 becomes March on a change to 2024.
        const int index = m_month->findData(kept);
        m_month->setCurrentIndex(
            index >= 0 ? index : (kept > m_month->itemData(0).toInt() ? m_month->count() - 1 : 0));
    }

    // The days of the chosen month that lie in the range; the chosen day, or the nearest one.
    void fillDays() {
        const int year = m_year->currentData().toInt();
        const int month = m_month->currentData().toInt();
        // Only the day now selected is remembered: going from 31 March to April gives 30, and
        // going back to March keeps 30.
        const int kept = m_day->currentData().isValid() ? m_day->currentData().toInt() : 1;
        const QSignalBlocker block(m_day);
        m_day->clear();
        for (int day = 1; day <= QDate(year, month, 1).daysInMonth(); ++day) {
            const QDate date(year, month, day);
            if (date >= m_first && date <= m_last)
                m_day->addItem(QString::number(day), day);
        }
        const int index = m_day->findData(kept);
        m_day->setCurrentIndex(index >= 0 ? index
                                          : (kept > m_day->itemData(0).toInt() ? m_day->count() - 1 : 0));
    }

    QDate m_first;
    QDate m_last;
    ComboField* m_day;
    ComboField* m_month;
    ComboField* m_year;
};

QWidget* buildPicker(SoftDialog& dialog, QDate initial, QDate first, QDate last, const QString& title) {
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    column->addWidget(
        new TextBlock(title.isEmpty() ? QStringLiteral("Elige la fecha") : title, appTextTheme().titleLarge));
    auto* fields = new DateFields(initial, first, last);
    fields->setObjectName(QStringLiteral("date"));
    column->addWidget(fields);
    column->addSpacing(8);
    // Wider than usual when the lists need it (a large text size).
    fields->ensurePolished();
    // Measured after polishing, so that the style's fonts count in the size hint. The column's
    // side margins are added because the fixed width is that of the whole card.
    const QMargins margins = column->contentsMargins();
    card->setFixedWidth(
        std::max(kCardWidth, fields->minimumSizeHint().width() + margins.left() + margins.right()));
    QPushButton* accept =
        addDialogButtons(column, dialog, QStringLiteral("Cancelar"), QStringLiteral("Aceptar"));
    QObject::connect(accept, &QPushButton::clicked, &dialog,
                     [&dialog, fields] { dialog.pop(fields->date()); });
    return card;
}

} // namespace

QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last,
                                           QString title) {
    const QVariant picked =
        co_await showSoftDialog(context, [initial, first, last, title](SoftDialog& dialog) {
            return buildPicker(dialog, initial, first, last, title);
        });
    // No value, or one that is not a date, counts as no choice.
    if (!picked.isValid() || !picked.canConvert<QDate>())
        co_return std::nullopt;
    co_return picked.toDate();
}

} // namespace verallo
