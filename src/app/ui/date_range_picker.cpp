/*
 * Lets the user pick a range of days, or a single day, in a dialog. MonthGrid holds the picked
 * ends, the month shown and the keyboard cursor, and signals changes that come from picks,
 * setRange() and the arrow keys. DateRangePicker wraps it with a summary, month arrows and
 * buttons, and refresh() rereads all of these from the grid. The dialog closes with a list of two
 * dates or with nothing, which the coroutines at the end turn back into an optional range or day.
 */
#include "app/ui/date_range_picker.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/icon_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "core/time/spanish_dates.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr VrIcon kPrevious{0xE5CB};
constexpr VrIcon kNext{0xE5CC};
constexpr int kHeader = 28;
// Seven cells of 40 make 280, and 48 more give a card 328 wide.
constexpr int kCardWidth = 7 * MonthGrid::kCell + 48;
// Monday comes first, to match the columns that dayRect() works out from dayOfWeek() - 1.
const char* const kWeekdays[] = {"L", "M", "X", "J", "V", "S", "D"};

QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString shortDate(const QDate& day) {
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

MonthGrid::MonthGrid(QDate firstDate, QDate lastDate, QWidget* parent)
    : QWidget(parent), m_firstDate(firstDate), m_lastDate(lastDate) {
    installKitAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMonth(lastDate);
    m_cursor = lastDate;
}

// Keeps m_month on the first of the month, which dayRect() and the loops over the days start from.
// It emits nothing and leaves m_cursor where it was, so a caller that shows the month elsewhere
// must refresh that itself.
void MonthGrid::setMonth(const QDate& anyDay) {
    const QDate month(anyDay.year(), anyDay.month(), 1);
    if (month == m_month)
        return;
    m_month = month;
    update();
}

// Takes the ends as they come, without checking their order or the bounds; DateRangePicker cuts
// its initial range beforehand. The month shown stays as it is. Clearing the range leaves the
// cursor in place.
void MonthGrid::setRange(const std::optional<DateRange>& range) {
    m_start = range ? std::optional(range->first) : std::nullopt;
    m_end = range ? std::optional(range->second) : std::nullopt;
    if (range)
        m_cursor = range->second;
    update();
    emit rangeChanged();
}

// Picking the 10th and then the 4th gives 4 to 10, and a third pick of the 20th starts over with
// the 20th alone. Picking the 10th twice gives a range of that one day. A day out of bounds
// changes nothing and emits nothing.
void MonthGrid::pick(const QDate& day) {
    if (!pickable(day))
        return;
    if (m_single) {
        m_start = m_end = day;
    } else if (!m_start || m_end) {
        m_start = day;
        m_end.reset();
    } else if (day < *m_start) {
        // The old start has to move to the end before it is overwritten.
        m_end = m_start;
        m_start = day;
    } else {
        m_end = day;
    }
    m_cursor = day;
    update();
    emit rangeChanged();
}

// The validity test also turns away the null date that dayAt() returns for a press outside the
// days.
bool MonthGrid::pickable(const QDate& day) const {
    return day.isValid() && day >= m_firstDate && day <= m_lastDate;
}

// Six weeks are the most a month can touch: with 31 days starting on a Sunday, the last has offset
// 6 + 30 = 36, which falls in the sixth row. The height is fixed at that, so the dialog does not
// change size from month to month.
QSize MonthGrid::sizeHint() const {
    return {7 * kCell, kHeader + 6 * kCell};
}

QString MonthGrid::accessibleNodeLabel() const {
    return capitalised(spanishMonthName(m_month.month())) + QStringLiteral(" de ") +
           QString::number(m_month.year());
}

QRect MonthGrid::dayRect(const QDate& day) const {
    if (!day.isValid() || day.year() != m_month.year() || day.month() != m_month.month())
        return {};
    // Counts cells from the Monday of the first week. In a month that starts on a Wednesday the
    // 15th has offset 2 + 14 = 16, so it stands in column 2 of row 2, both counted from 0, at 80
    // from the left of the grid and 28 + 80 = 108 from the top.
    const int offset = m_month.dayOfWeek() - 1 + day.day() - 1;
    const int left = (width() - 7 * kCell) / 2;
    return {left + (offset % 7) * kCell, kHeader + (offset / 7) * kCell, kCell, kCell};
}

// Tests the same rectangles that are painted, so a press and the picture cannot disagree. The
// weekday header and the blank cells before and after the month give a null date.
QDate MonthGrid::dayAt(const QPoint& point) const {
    for (QDate day = m_month; day.month() == m_month.month(); day = day.addDays(1))
        if (dayRect(day).contains(point))
            return day;
    return {};
}

void MonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTextTheme text = appTextTheme();
    const int left = (width() - 7 * kCell) / 2;
    painter.setFont(text.labelMedium.font);
    painter.setPen(AppColors::secondaryLabel());
    for (int i = 0; i < 7; ++i)
        painter.drawText(QRect(left + i * kCell, 0, kCell, kHeader), Qt::AlignCenter,
                         QString::fromLatin1(kWeekdays[i]));

    const QColor accent = AppColors::accent();
    for (QDate day = m_month; day.month() == m_month.month(); day = day.addDays(1)) {
        const QRectF cell = dayRect(day);
        const bool isStart = m_start && day == *m_start;
        const bool isEnd = m_end && day == *m_end;
        const bool between = m_start && m_end && day > *m_start && day < *m_end;
        // An end's cell gets a band just when both ends are picked and differ. Reading *m_start is
        // sound here because m_end is never set without m_start.
        if ((between || ((isStart || isEnd) && m_end && *m_start != *m_end))) {
            // The band that joins the two ends, from the middle of an end's cell to the other's.
            QRectF band = cell.adjusted(0, 5, 0, -5);
            // For the 4th to the 10th, the 4th is tinted from its middle rightwards and the 10th
            // up to its middle, and the circles drawn next cover the cut edges.
            if (isStart)
                band.setLeft(cell.center().x());
            if (isEnd)
                band.setRight(cell.center().x());
            painter.fillRect(band, withOpacity(accent, 0.16));
        }
        const bool chosen = isStart || isEnd;
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(cell.adjusted(4, 4, -4, -4));
        }
        // The ring shows after a key was used and goes with the next mouse press. At an inset of 3
        // its stroke of 2 runs just outside the filled circle, so it can be seen on a chosen day
        // too.
        if (m_keyboard && hasFocus() && day == m_cursor) {
            painter.setPen(QPen(AppColors::accent(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(cell.adjusted(3, 3, -3, -3));
        }
        QColor color = chosen ? QColor(AppColors::onAccent()) : QColor(AppColors::label());
        if (!pickable(day))
            color = withOpacity(AppColors::secondaryLabel(), 0.5);
        painter.setPen(color);
        painter.setFont(chosen ? withWeight(text.bodyMedium, 700).font : text.bodyMedium.font);
        painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
    }
}

void MonthGrid::mousePressEvent(QMouseEvent* event) {
    m_keyboard = false;
    pick(dayAt(event->position().toPoint()));
}

void MonthGrid::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -7;
        break;
    case Qt::Key_Down:
        step = 7;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Set before pick(), which repaints with the ring around the day.
        m_keyboard = true;
        pick(m_cursor);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    m_keyboard = true;
    const QDate next = m_cursor.addDays(step);
    // A step past the bounds is dropped, not shortened: with the 15th as the last day, Down on the
    // 10th would reach the 17th, so the cursor stays on the 10th.
    if (next < m_firstDate || next > m_lastDate)
        return;
    m_cursor = next;
    // The cursor takes the month shown along with it. setMonth() is silent, so the signal is what
    // lets the picker update its month name and arrows.
    if (next.month() != m_month.month() || next.year() != m_month.year()) {
        setMonth(next);
        emit monthChanged();
    }
    update();
}

// The month arrows change the month without moving the cursor, which could then be out of sight.
// On focus it comes to the first of the month shown, or to the nearest allowed day: with the 10th
// as the first allowed day of that month, it lands on the 10th. std::clamp needs the first date
// not to be after the last.
void MonthGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (m_cursor.month() != m_month.month() || m_cursor.year() != m_month.year())
        m_cursor = std::clamp(m_month, m_firstDate, m_lastDate);
    update();
}

void MonthGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// The grid is built from m_spec after the argument was moved into it, which relies on m_spec being
// declared before m_grid in the class.
DateRangePicker::DateRangePicker(DateRangeSpec spec, QWidget* parent)
    : QWidget(parent), m_spec(std::move(spec)), m_grid(new MonthGrid(m_spec.firstDate, m_spec.lastDate)) {
    m_grid->setSingleDay(m_spec.singleDay);
    // Only days that can be picked are shown picked: an initial range reaching past the bounds is cut to
    // them, and one lying wholly outside them is dropped.
    if (m_spec.initial) {
        const QDate first = std::max(m_spec.initial->first, m_spec.firstDate);
        const QDate last = std::min(m_spec.initial->second, m_spec.lastDate);
        // With bounds from the 1st to the 20th, 15 to 25 becomes 15 to 20, while 22 to 25 becomes
        // 22 to 20, whose ends are crossed, and is dropped.
        m_spec.initial = first <= last ? std::optional(DateRange{first, last}) : std::nullopt;
    }
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    TextStyle help = text.bodySmall;
    help.color = AppColors::secondaryLabel();
    column->addWidget(plainLabel(m_spec.helpText, help));
    m_summary = plainLabel(QString(), text.headlineSmall);
    m_summary->setObjectName(QStringLiteral("rangeSummary"));
    column->addWidget(m_summary);

    auto* monthRow = new QHBoxLayout;
    monthRow->setSpacing(4);
    m_month = plainLabel(QString(), text.titleMedium);
    m_month->setObjectName(QStringLiteral("monthName"));
    m_previous = new IconButton(kPrevious, 22, QStringLiteral("Mes anterior"));
    m_next = new IconButton(kNext, 22, QStringLiteral("Mes siguiente"));
    monthRow->addWidget(m_month, 1);
    monthRow->addWidget(m_previous);
    monthRow->addWidget(m_next);
    column->addLayout(monthRow);
    column->addWidget(m_grid, 0, Qt::AlignHCenter);

    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_confirm = new QPushButton(m_spec.confirmText);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);

    connect(m_previous, &QToolButton::clicked, this, [this] {
        // setMonth() emits nothing, so the handler refreshes by hand.
        m_grid->setMonth(m_grid->month().addMonths(-1));
        refresh();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        m_grid->setMonth(m_grid->month().addMonths(1));
        refresh();
    });
    connect(m_grid, &MonthGrid::rangeChanged, this, [this] { refresh(); });
    connect(m_grid, &MonthGrid::monthChanged, this, [this] { refresh(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit cancelled(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (const auto picked = range())
            emit confirmed(*picked);
    });
    // The signals are connected by now, so this already refreshes once. setRange() does not choose
    // a month, so the next line does, and as that is silent a last refresh is needed for the month
    // name and arrows.
    m_grid->setRange(m_spec.initial);
    m_grid->setMonth(m_spec.initial ? m_spec.initial->first : m_spec.lastDate);
    refresh();
}

std::optional<DateRange> DateRangePicker::range() const {
    if (!m_grid->start() || !m_grid->end())
        return std::nullopt;
    return DateRange{*m_grid->start(), *m_grid->end()};
}

QString DateRangePicker::summaryText() const {
    if (m_spec.singleDay)
        return m_grid->start() ? shortDate(*m_grid->start()) : QStringLiteral("Elige el día");
    if (!m_grid->start())
        return QStringLiteral("Elige el primer día");
    if (!m_grid->end())
        return shortDate(*m_grid->start()) + QStringLiteral(" – …");
    return shortDate(*m_grid->start()) + QStringLiteral(" – ") + shortDate(*m_grid->end());
}

QString DateRangePicker::monthText() const {
    return m_grid->accessibleNodeLabel();
}

// Called after each change of range or month, since nothing here is updated piecemeal.
void DateRangePicker::refresh() {
    m_summary->setText(summaryText());
    m_month->setText(monthText());
    const QDate month = m_grid->month();
    // Both sides are firsts of a month, so the day within the bound does not matter: with a first
    // date of 10 March the arrow is off once March is shown.
    m_previous->setEnabled(month > QDate(m_spec.firstDate.year(), m_spec.firstDate.month(), 1));
    m_next->setEnabled(month < QDate(m_spec.lastDate.year(), m_spec.lastDate.month(), 1));
    m_confirm->setEnabled(range().has_value());
}

SoftDialog* openDateRangePicker(QWidget* context, DateRangeSpec spec) {
    // The builder keeps its own copy of the spec and does not depend on the caller's.
    return openSoftDialog(context, [spec](SoftDialog& dialog) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kCardWidth, column);
        auto* picker = new DateRangePicker(spec);
        column->addWidget(picker);
        // The dialog is the context object, so the connection ends with it and the captured
        // reference is not used afterwards.
        QObject::connect(picker, &DateRangePicker::confirmed, &dialog, [&dialog](const DateRange& range) {
            // pickDateRange() counts on exactly two dates in this order.
            dialog.pop(QVariantList{range.first, range.second});
        });
        QObject::connect(picker, &DateRangePicker::cancelled, &dialog, [&dialog] { dialog.pop(); });
        return card;
    });
}

QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget* context, DateRangeSpec spec) {
    const QVariant value = co_await openDateRangePicker(context, std::move(spec))->result();
    const QVariantList days = value.toList();
    // A dialog closed without a value gives an empty list, which ends here as no range.
    if (days.size() != 2)
        co_return std::nullopt;
    co_return DateRange{days[0].toDate(), days[1].toDate()};
}

// Runs the range picker with the day as both ends. In single-day form a pick sets both ends alike,
// so the first is the answer. An initial day out of bounds is dropped by the picker, which then
// opens with nothing chosen.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, DatePickSpec spec) {
    const std::optional<DateRange> picked = co_await pickDateRange(
        context, DateRangeSpec{spec.firstDate, spec.lastDate, DateRange{spec.initial, spec.initial},
                               spec.helpText, spec.confirmText, true});
    co_return picked ? std::optional<QDate>(picked->first) : std::nullopt;
}

} // namespace verallo
