/*
 * Shows a period and turns taps, keys and picked ranges into periodChosen signals. Control runs in
 * a loop: a chip, an arrow or the picker leads to a signal with a new period, the owner answers
 * with setPeriod, and refresh redraws the controls from m_period, which only setPeriod replaces
 * after construction. Custom ranges go through the coroutine chooseCustom, which waits for the
 * picker and has the length checked before it emits.
 */
#include "features/reports/ui/period_selector.h"

#include "app/messages/message_bar.h"
#include "app/theme/focus_ring.h"
#include "app/theme/theme.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/icon_button.h"
#include "app/ui/segmented_choice.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/time/business_time.h"
#include "core/time/clock.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace verallo {

namespace {

constexpr VrIcon kPrevious{0xE5CB};
constexpr VrIcon kNext{0xE5CC};
// In the order of the chips, since choose looks a chip's index up here while refresh goes the
// other way with indexOf. The two agree only while PeriodKind numbers its values in this same
// order from 0.
constexpr std::array<PeriodKind, 4> kKinds{PeriodKind::week, PeriodKind::month, PeriodKind::year,
                                           PeriodKind::custom};

int indexOf(PeriodKind kind) {
    return int(kind);
}

} // namespace

// The period's label, cross-fading when it changes; for a custom period it is also a button that reopens
// the picker (a tap, or Space or Enter once Tab reached it).
class PeriodTitle : public AnimatedValueText {
public:
    explicit PeriodTitle(std::function<void()> open)
        : AnimatedValueText(QString(), withWeight(appTextTheme().titleMedium, 700), Qt::AlignCenter),
          m_open(std::move(open)) {
        setScaleDownToFit(true);
        setObjectName(QStringLiteral("periodLabel"));
    }

    // Switches everything that makes the label a button at once: focus, cursor and, through
    // m_opens, the role, taps and keys. They must agree, or Tab would stop at a label that does
    // nothing.
    void setOpens(bool opens) {
        m_opens = opens;
        setFocusPolicy(opens ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    bool opens() const { return m_opens; }

    QAccessible::Role accessibleNodeRole() const override {
        return m_opens ? QAccessible::Button : QAccessible::StaticText;
    }
    bool accessibleNodePress() override {
        if (!m_opens)
            return false;
        m_open();
        return true;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the label and released elsewhere opens nothing.
        if (m_opens && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
        AnimatedValueText::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (m_opens && isPressKey(*event)) {
            m_open();
            return;
        }
        AnimatedValueText::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        AnimatedValueText::focusInEvent(event);
        // The ring is drawn in paintEvent, so gaining or losing focus has to ask for a repaint.
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        AnimatedValueText::focusOutEvent(event);
        update();
    }
    void paintEvent(QPaintEvent* event) override {
        AnimatedValueText::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), CornerRadii{8, 8, 8, 8});
    }

private:
    std::function<void()> m_open;
    bool m_opens = false;
};

std::optional<Period> customPeriodOf(const DateRange& range) {
    // Both ends belong to the range but daysTo counts the steps between them: 1 January 2024 to 1
    // January 2025 is 366 and passes, one day more is 367 and is refused.
    if (range.first.daysTo(range.second) >= kCustomRangeLimitDays)
        return std::nullopt;
    return Period::custom(range.first, range.second);
}

DateRangeSpec customRangeSpec(const Period& period, const QDate& today) {
    return DateRangeSpec{kFirstPickableDay, today, DateRange{period.start(), period.last()},
                         QStringLiteral("Elige el período"), QStringLiteral("Listo")};
}

PeriodSelector::PeriodSelector(Period period, QWidget* parent)
    : QWidget(parent), m_period(period),
      m_kinds(new SegmentedChoice(
          {QStringLiteral("Semana"), QStringLiteral("Mes"), QStringLiteral("Año"), QStringLiteral("Otro")})),
      m_previous(new IconButton(kPrevious, 24, QStringLiteral("Período anterior"))),
      m_next(new IconButton(kNext, 24, QStringLiteral("Período siguiente"))) {
    setObjectName(QStringLiteral("periodSelector"));
    // The title's callback goes through a guarded pointer, so it does nothing once the selector is
    // gone.
    QPointer<PeriodSelector> self(this);
    m_title = new PeriodTitle([self] {
        if (self)
            fireAndForget(self->chooseCustom(), lcApp(), QStringLiteral("choosing a custom period"));
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_kinds);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    m_previous->setFixedSize(44, 44);
    m_next->setFixedSize(44, 44);
    row->addWidget(m_previous);
    row->addWidget(m_title, 1);
    row->addWidget(m_next);
    column->addLayout(row);

    connect(m_kinds, &SegmentedChoice::chosen, this, [this](int index) { choose(index); });
    connect(m_previous, &QToolButton::clicked, this, [this] { emit periodChosen(m_period.previous()); });
    connect(m_next, &QToolButton::clicked, this, [this] {
        // Asked again at the click, not left to the enabled state that refresh set earlier.
        if (!m_period.next().isFuture())
            emit periodChosen(m_period.next());
    });
    refresh();
}

AnimatedValueText* PeriodSelector::title() const {
    return m_title;
}

bool PeriodSelector::titleOpensPicker() const {
    return m_title->opens();
}

// Emits nothing, so the owner can call it from its periodChosen handler without starting another
// round.
void PeriodSelector::setPeriod(const Period& period) {
    m_period = period;
    refresh();
}

void PeriodSelector::choose(int index) {
    const PeriodKind kind = kKinds[size_t(std::clamp(index, 0, 3))];
    if (kind == PeriodKind::custom) {
        // The chip shows the period's kind until a range is taken.
        refresh();
        fireAndForget(chooseCustom(), lcApp(), QStringLiteral("choosing a custom period"));
        return;
    }
    // Also for the kind already shown: back to the one that holds today.
    emit periodChosen(Period::of(kind, businessNow().date()));
    // It shows the period it is given: the one the screen handed back meanwhile, if it did.
    refresh();
}

// Lets one picker be open at a time: m_picking is set before the wait and cleared once the picker
// answers, whether with a range or without. A second call in between returns at once.
QCoro::Task<> PeriodSelector::chooseCustom() {
    if (m_picking)
        co_return;
    m_picking = true;
    QPointer<PeriodSelector> self(this);
    const DateRangeSpec spec = customRangeSpec(m_period, appClock().now().toLocalTime().date());
    const std::optional<DateRange> range = co_await pickDateRange(this, spec);
    // The selector may have been destroyed while the picker was open, so this comes before any
    // member is touched.
    if (!self)
        co_return;
    m_picking = false;
    if (!range)
        co_return;
    if (const std::optional<Period> custom = customPeriodOf(*range)) {
        emit periodChosen(*custom);
        co_return;
    }
    showMessage(this, kCustomRangeTooLong);
}

void PeriodSelector::refresh() {
    m_kinds->setSelected(indexOf(m_period.kind()));
    m_title->setText(m_period.label());
    m_title->setOpens(m_period.kind() == PeriodKind::custom);
    m_next->setEnabled(!m_period.next().isFuture());
}

} // namespace verallo
