/*
 * Shows the first steps as a card with a counter, a growing bar, three counted rows, two optional
 * rows, a button for the next step and one that hides the card. The flow holds the state: taps,
 * the check box and the buttons call into it, and its changed signal runs apply(), which also runs
 * when setFacts() brings different facts. The rows are built once and apply() only rewrites them,
 * so the lists of texts, rows and marks must stay in the order counted steps, rate, invite.
 */
#include "features/dashboard/ui/first_steps_card.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/accessible_node.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"
#include "app/ui/text_line.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr VrIcon kDone{0xE022};
constexpr VrIcon kToDo{0xE836};
// Row indexes below this are counted steps, 3 is the rate and 4 the invitation. The view must hold
// at least this many counted steps, as a tap indexes them without a bounds check.
constexpr int kCounted = 3;

// A step's check mark: the done check in the success colour, or an empty circle.
class StepMark : public QWidget {
public:
    StepMark() {
        setFixedSize(22, 22);
        hideFromAccessibility(this);
        // The colours are read while painting, so a repaint is enough to follow a theme change.
        followTheme(this, [this] { update(); });
    }
    void setDone(bool done) {
        if (done == m_done)
            return;
        m_done = done;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_done ? AppColors::success() : AppColors::secondaryLabel());
        painter.setFont(VrIcons::font(20));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, (m_done ? kDone : kToDo).text());
    }

private:
    bool m_done = false;
};

// A row of the checklist that runs its step when tapped (or pressed by the keyboard).
Surface* stepRow(QWidget* mark, QWidget* text, std::function<void()> onTap) {
    auto* row = new Surface;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 6, 4, 6);
    line->setSpacing(10);
    line->addWidget(mark, 0, Qt::AlignVCenter);
    line->addWidget(text, 1);
    row->setTapAction(std::move(onTap));
    row->setIsButton(true);
    // Assistive technology meets the row as one button, named by the label that apply() sets,
    // instead of a separate mark and text.
    row->setExcludeChildSemantics(true);
    row->setCursor(Qt::PointingHandCursor);
    return row;
}

// Done wins over next, so a finished step is struck through and never bold. Each call starts from
// the theme's style, which is how a step that is no longer done loses its strike.
TextStyle stepStyle(bool done, bool next) {
    TextStyle style = appTextTheme().bodyMedium;
    if (done) {
        style.color = AppColors::secondaryLabel();
        style.font.setStrikeOut(true);
    } else if (next) {
        style = withWeight(style, 700);
    }
    return style;
}

} // namespace

// `value` is only the target; painting uses m_shown, which the animation moves towards it.
StepsBar::StepsBar(qreal value, QWidget* parent) : QWidget(parent), m_value(value) {
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hideFromAccessibility(this);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toReal();
        update();
    });
    followTheme(this, [this] { update(); });
}

// Before the first show only the target is stored, and showEvent() starts the growth, so the
// animation isn't spent while nobody can see it.
void StepsBar::setValue(qreal value) {
    if (value == m_value)
        return;
    m_value = value;
    if (m_started)
        grow();
}

void StepsBar::grow() {
    // Stopping leaves m_shown where it was, so a new target continues from the width on screen: a
    // run from 0.33 to 0.67 interrupted at 0.5 goes on from 0.5.
    m_animation.stop();
    const int ms = motionDur(kGrowMs);
    // Without a duration the bar jumps to its target and no animation runs.
    if (ms <= 0) {
        m_shown = m_value;
        update();
        return;
    }
    m_animation.setDuration(ms);
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(m_value);
    m_animation.start();
}

void StepsBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again each time the bar reappears; only the first one starts the growth.
    if (m_started)
        return;
    m_started = true;
    grow();
}

void StepsBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF box(rect());
    const qreal radius = box.height() / 2;
    painter.setBrush(AppColors::track());
    painter.drawRoundedRect(box, radius, radius);
    const qreal filled = std::clamp<qreal>(m_shown, 0, 1) * box.width();
    if (filled <= 0)
        return;
    painter.setBrush(AppColors::accent2());
    // A fill is at least as wide as the bar is high, so its round ends keep their shape: 1% of a
    // 300 px bar is 3 px but is drawn 10 px wide. Zero has already returned, leaving the bare
    // track.
    painter.drawRoundedRect(QRectF(box.left(), box.top(), std::max(filled, box.height()), box.height()),
                            radius, radius);
}

FirstStepsCard::FirstStepsCard(FirstStepsFlow* flow, FirstStepsFacts facts, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_facts(facts) {
    setObjectName(QStringLiteral("firstSteps"));
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->addWidget(new TextLine(QStringLiteral("Primeros pasos"), withWeight(text.titleMedium, 600).font,
                                 AppColors::label()),
                    1);
    m_counter = new TextLine(QString(), withWeight(text.titleMedium, 700).font, AppColors::success());
    head->addWidget(m_counter);
    column->addLayout(head);
    m_bar = new StepsBar(0);
    column->addWidget(m_bar);
    column->addSpacing(4);

    // Appends to all three lists at once, so the order of the calls must match the `index` passed
    // in.
    auto addRow = [this, column](QWidget* mark, int index) {
        auto* label = new TextBlock(QString(), appTextTheme().bodyMedium, 2);
        m_texts.append(label);
        Surface* row = stepRow(mark, label, [this, index] {
            // The view is asked for at the moment of the tap, so the row opens the step as it is
            // now, not as it was when the card was built.
            const FirstStepsView view = m_flow->view(m_facts);
            if (index < kCounted)
                m_flow->open(view.counted[index]);
            else
                m_flow->open(index == kCounted ? view.rate : view.invite);
        });
        m_rows.append(row);
        m_marks.append(mark);
        column->addWidget(row);
    };
    for (int i = 0; i < kCounted; ++i)
        addRow(new StepMark, i);
    column->addWidget(new TextLine(QStringLiteral("Opcionales"), withWeight(text.labelMedium, 600).font,
                                   AppColors::secondaryLabel()));
    addRow(new StepMark, kCounted);
    m_invite = new QCheckBox;
    m_invite->setObjectName(QStringLiteral("inviteDone"));
    m_invite->setAccessibleName(QStringLiteral("Invita a un vendedor"));
    connect(m_invite, &QCheckBox::toggled, this, [this](bool on) {
        // Only a choice that differs from the flow's own is written to it.
        if (on != m_flow->isInviteDone())
            m_flow->setInviteDone(on);
    });
    // The check box stands where the other rows have a mark: ticking it records the invitation as
    // done, while tapping the rest of the row opens the step.
    addRow(m_invite, kCounted + 1);

    m_next = new KeyButton({.label = QString(),
                            .onPressed =
                                [this] {
                                    const FirstStepsView view = m_flow->view(m_facts);
                                    // A negative `next` means no counted step is left to open.
                                    if (view.next >= 0)
                                        m_flow->open(view.counted[view.next]);
                                },
                            .expand = true});
    m_next->setObjectName(QStringLiteral("nextStep"));
    column->addWidget(m_next);
    m_hide = new KeyButton({.label = QStringLiteral("Ocultar"),
                            .onPressed = [this] { m_flow->hide(); },
                            .variant = KeyVariant::Quiet,
                            .compact = true});
    m_hide->setObjectName(QStringLiteral("hideFirstSteps"));
    column->addWidget(m_hide, 0, Qt::AlignRight);

    m_card = new KeyCard(content, {}, QMargins(16, 16, 16, 12), QMargins());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);
    connect(m_flow, &FirstStepsFlow::changed, this, [this] { apply(); });
    apply();
}

void FirstStepsCard::setFacts(const FirstStepsFacts& facts) {
    if (facts == m_facts)
        return;
    m_facts = facts;
    apply();
}

bool FirstStepsCard::isShowing() const {
    return m_flow->isShown(m_facts);
}

QString FirstStepsCard::counterText() const {
    return m_counter->text();
}

KeyButton* FirstStepsCard::nextButton() const {
    // Reads the button's own hidden flag, so the answer doesn't depend on whether the parents are
    // on screen.
    return m_next->isHidden() ? nullptr : m_next;
}

void FirstStepsCard::apply() {
    const bool shown = isShowing();
    m_card->setVisible(shown);
    setVisible(shown);
    // A hidden card keeps its old texts, and counterText() returns them until the card shows
    // again.
    if (!shown)
        return;
    const FirstStepsView view = m_flow->view(m_facts);
    m_counter->setText(QString::number(view.done) + QStringLiteral(" de ") + QString::number(kCounted));
    // With two steps done the counter reads "2 de 3" and the bar aims at about 0.67; without the
    // cast the integer division would give 0.
    m_bar->setValue(qreal(view.done) / kCounted);
    QList<FirstStep> steps = view.counted;
    steps << view.rate << view.invite;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const FirstStep& step = steps[i];
        // Counted steps are numbered from one, so index 0 starts with "1. "; the optional ones
        // carry their text alone.
        const QString label =
            i < kCounted ? QString::number(i + 1) + QStringLiteral(". ") + step.text : step.text;
        TextBlock* text = m_texts[i];
        text->setText(label);
        text->setStyle(stepStyle(step.done, i == view.next));
        m_rows[i]->setSemanticLabel(label);
        // The cast gives null for the invitation's check box, which is set separately below.
        if (auto* mark = dynamic_cast<StepMark*>(m_marks[i]))
            mark->setDone(step.done);
    }
    {
        // Setting the box from the flow's state must not run the toggled handler, which is meant
        // for the user's own clicks.
        const QSignalBlocker quiet(m_invite);
        m_invite->setChecked(view.invite.done);
    }
    m_next->setVisible(view.next >= 0);
    if (view.next >= 0)
        m_next->setLabel(view.nextLabel);
}

} // namespace verallo
