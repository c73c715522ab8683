#pragma once

#include "app/ui/date_range_picker.h"
#include "features/reports/data/period.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace verallo {

class AnimatedValueText;
class IconButton;
class PeriodTitle;
class SegmentedChoice;

// The first day the custom-range picker offers.
inline const QDate kFirstPickableDay(2024, 1, 1);
// A custom range whose last day lies this many days or more after its first is refused.
inline constexpr int kCustomRangeLimitDays = 367;
inline const QString kCustomRangeTooLong = QStringLiteral("Elige como máximo un año.");

// The custom period of a range the picker gave; none when it is longer than the selector takes.
std::optional<Period> customPeriodOf(const DateRange& range);

// What the custom-range picker offers for `period`: from kFirstPickableDay to `today` (the device's date),
// starting at the period's first and last days.
DateRangeSpec customRangeSpec(const Period& period, const QDate& today);

// The control at the top of the figure screens with which the user picks the period they show: the kinds
// "Semana", "Mes", "Año" and "Otro" (a custom range), then the period's label between the arrows to the
// previous and the next period. It shows the period it is given and tells each choice through
// periodChosen; the screen keeps the period and hands it back with setPeriod. "Siguiente" is disabled while
// the next period lies in the future; the label of a custom period reopens the picker.
class PeriodSelector : public QWidget {
    Q_OBJECT
public:
    explicit PeriodSelector(Period period, QWidget* parent = nullptr);

    const Period& period() const { return m_period; }
    void setPeriod(const Period& period);

    SegmentedChoice* kinds() const { return m_kinds; }
    IconButton* previousButton() const { return m_previous; }
    IconButton* nextButton() const { return m_next; }
    AnimatedValueText* title() const;
    // Whether the label opens the picker (a custom period).
    bool titleOpensPicker() const;

    // "Otro", or the label of a custom period: asks for a range and tells it when it is taken.
    QCoro::Task<> chooseCustom();

signals:
    void periodChosen(const Period& period);

private:
    void choose(int kind);
    void refresh();

    Period m_period;
    SegmentedChoice* m_kinds;
    IconButton* m_previous;
    IconButton* m_next;
    PeriodTitle* m_title;
    bool m_picking = false;
};

} // namespace verallo
