#pragma once

#include "app/ui/accessible_node.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QPushButton;

namespace verallo {

class IconButton;
class SoftDialog;

// A range of days, first and last both included.
using DateRange = std::pair<QDate, QDate>;

// What a date picker offers: a range of days, or with `singleDay` one day (both ends of the range).
struct DateRangeSpec {
    // The first and the last day that can be picked.
    QDate firstDate;
    QDate lastDate;
    // The range shown chosen when the picker opens; its month is shown first (else the last day's month).
    std::optional<DateRange> initial;
    // The line above the month ("Ventas entre estas fechas").
    QString helpText;
    QString confirmText = QStringLiteral("Listo");
    bool singleDay = false;
};

// What the picker of one day offers.
struct DatePickSpec {
    QDate firstDate;
    QDate lastDate;
    // The day shown chosen when the picker opens, and its month.
    QDate initial;
    // The line above the month ("Fecha del gasto").
    QString helpText;
    QString confirmText = QStringLiteral("Listo");
};

// One month of days in a grid of weeks starting on Monday. A tap (or Enter on the day the arrow keys
// reached) picks the first day of a range, the next one its other end; in the single-day form each tap picks
// the one day. Days outside the allowed ones cannot be picked. The chosen days are filled in the accent, the
// days between them tinted.
class MonthGrid : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kCell = 40;

    MonthGrid(QDate firstDate, QDate lastDate, QWidget* parent = nullptr);

    // One day at a time: each pick makes it both ends.
    void setSingleDay(bool single) { m_single = single; }
    bool isSingleDay() const { return m_single; }

    // The month shown: its first day.
    QDate month() const { return m_month; }
    void setMonth(const QDate& anyDay);
    // The range picked so far: a start alone while the other end is still to come.
    std::optional<QDate> start() const { return m_start; }
    std::optional<QDate> end() const { return m_end; }
    void setRange(const std::optional<DateRange>& range);
    // Picks `day` as a tap would.
    void pick(const QDate& day);
    // Where `day` is drawn; an empty rectangle when it is not in the month shown.
    QRect dayRect(const QDate& day) const;

    QSize sizeHint() const override;
    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Table; }
    QString accessibleNodeLabel() const override;

signals:
    // The picked days changed.
    void rangeChanged();
    // The arrow keys went past the month shown.
    void monthChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QDate dayAt(const QPoint& point) const;
    bool pickable(const QDate& day) const;

    QDate m_firstDate;
    QDate m_lastDate;
    QDate m_month;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QDate m_cursor;
    bool m_keyboard = false;
    bool m_single = false;
};

// The picker's content: the help text, the range (or the day) picked so far, the month with its arrows and
// the grid, and "Cancelar" and the confirm button, which is enabled once both ends are picked.
class DateRangePicker : public QWidget {
    Q_OBJECT
public:
    explicit DateRangePicker(DateRangeSpec spec, QWidget* parent = nullptr);

    MonthGrid* grid() const { return m_grid; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    IconButton* previousButton() const { return m_previous; }
    IconButton* nextButton() const { return m_next; }
    QString summaryText() const;
    QString monthText() const;
    // Both ends, once picked.
    std::optional<DateRange> range() const;

signals:
    void confirmed(const DateRange& range);
    void cancelled();

private:
    void refresh();

    DateRangeSpec m_spec;
    MonthGrid* m_grid;
    QLabel* m_summary;
    QLabel* m_month;
    IconButton* m_previous;
    IconButton* m_next;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

// Opens the picker in a soft dialog over the page of `context`; it closes with a QVariantList of the first
// and the last day when confirmed, with no value otherwise.
SoftDialog* openDateRangePicker(QWidget* context, DateRangeSpec spec);
// The picked range, or none when the picker was cancelled or dismissed.
QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget* context, DateRangeSpec spec);
// The same picker for one day: the day picked, or none.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, DatePickSpec spec);

} // namespace verallo
