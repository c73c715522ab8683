/*
 * Builds the today card once and from then on changes its texts and visibility in place. The
 * constructor lays out the parts, leaving those that depend on the values empty, and ends in
 * apply(), which decides from m_values what shows; setValues() goes the same way, so first and
 * later states follow one set of rules. The text getters go by what is hidden in the widgets, not
 * by m_values. The ring is the exception to the fixed layout: it is made when a goal percentage
 * first arrives and then kept.
 */
#include "features/dashboard/ui/hero_card.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/accessible_node.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/icon_label.h"
#include "app/ui/rolling_number.h"
#include "app/ui/text_block.h"
#include "app/ui/text_line.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/dashboard/ui/goal_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kGoalIcon{0xE090};
constexpr VrIcon kReachedIcon{0xE091};
constexpr VrIcon kStreakIcon{0xE051};
constexpr int kRingSize = 92;

// The warm rounded pill under the card that holds the streak.
class StreakPill : public QWidget {
public:
    StreakPill(QWidget* content) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 5, 12, 5);
        row->setSpacing(0);
        row->addWidget(content);
        // The colours are looked up while painting, so a theme change needs no more than a
        // repaint.
        followTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::warmEdge(), 1));
        painter.setBrush(AppColors::warmSoft());
        // The half pixel keeps the 1 px border, which is centred on its path, inside the widget. A
        // radius of half the height then makes the ends full half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

// The icons here stand beside words that say the same, so they are kept from assistive tools.
QLabel* glyph(VrIcon icon, int size, const ThemeColor& color) {
    QLabel* label = iconLabel(icon, size, color);
    hideFromAccessibility(label);
    return label;
}

QString salesWord(int count) {
    return count == 1 ? QStringLiteral("venta") : QStringLiteral("ventas");
}

} // namespace

// The base class takes an empty widget as its content, and the layout is then built on it through
// child(). The order inside matters at the end: apply() uses the parts made here, so it has to
// come last.
HeroCard::HeroCard(HeroValues values, std::function<void()> onTap, QWidget* parent)
    : KeyCard(new QWidget, std::move(onTap), QMargins(20, 18, 20, 18), QMargins(), QString(),
              KeyCardKind::Hero, parent),
      m_values(std::move(values)) {
    setObjectName(QStringLiteral("heroCard"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* lead = new QVBoxLayout;
    lead->setSpacing(2);
    lead->addWidget(new TextLine(QStringLiteral("Ventas de hoy"), withWeight(text.labelMedium, 600).font,
                                 AppColors::secondaryLabel()));
    const TextStyle big = soraStyle(text.displaySmall, 50, -2.5, 600);
    // This figure and the count row below share one place in the column; apply() shows one and
    // hides the other.
    m_figure = new AnimatedValueText(QString(), big);
    m_figure->setScaleDownToFit(true);
    lead->addWidget(m_figure);
    m_countRow = new QWidget;
    auto* countRow = new QHBoxLayout(m_countRow);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(8);
    m_count = new RollingNumber(QStringLiteral("0"), big, QStringLiteral("0"));
    countRow->addWidget(m_count, 0, Qt::AlignBottom);
    m_countWord =
        new TextLine(QString(), withWeight(text.titleMedium, 600).font, AppColors::secondaryLabel());
    countRow->addWidget(m_countWord, 1, Qt::AlignBottom);
    lead->addWidget(m_countRow);
    top->addLayout(lead, 1);
    // An empty holder keeps the ring's place at the top right, so that apply() can add the ring
    // later without rebuilding the row.
    m_ringBox = new QWidget;
    auto* ringLayout = new QVBoxLayout(m_ringBox);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_ringBox, 0, Qt::AlignTop);
    column->addLayout(top);

    m_quiet = new TextBlock(QStringLiteral("Hoy la caja está tranquila. La primera venta, cuando quieras."),
                            text.bodyLarge);
    column->addWidget(m_quiet);
    m_soldRow = new QWidget;
    auto* sold = new QHBoxLayout(m_soldRow);
    sold->setContentsMargins(0, 0, 0, 0);
    sold->setSpacing(0);
    m_soldLead = new TextLine(QStringLiteral("Vendiste "), text.bodyLarge.font, AppColors::label());
    m_soldTotal = new TextLine(QString(), withWeight(text.bodyLarge, 600).font, AppColors::label());
    sold->addWidget(m_soldLead);
    sold->addWidget(m_soldTotal, 1);
    column->addWidget(m_soldRow);
    m_secondary = new TextBlock(QString(), withSecondaryColor(text.bodyMedium));
    column->addWidget(m_secondary);

    // One row serves both the goal's progress and the notice that the goal is still to come;
    // apply() switches its icon, style and text.
    m_goalRow = new QWidget;
    auto* goal = new QHBoxLayout(m_goalRow);
    goal->setContentsMargins(0, 0, 0, 0);
    goal->setSpacing(8);
    m_goalIcon = glyph(kGoalIcon, 18, AppColors::accent2());
    goal->addWidget(m_goalIcon, 0, Qt::AlignTop);
    m_goal = new TextBlock(QString(), text.bodyMedium);
    goal->addWidget(m_goal, 1);
    column->addWidget(m_goalRow);

    auto* streak = new QWidget;
    auto* streakRow = new QHBoxLayout(streak);
    streakRow->setContentsMargins(0, 0, 0, 0);
    streakRow->setSpacing(6);
    streakRow->addWidget(glyph(kStreakIcon, 16, AppColors::warm()));
    m_streakText = new TextLine(QString(), withWeight(text.labelMedium, 600).font, AppColors::warm());
    streakRow->addWidget(m_streakText);
    m_streak = new StreakPill(streak);
    column->addWidget(m_streak, 0, Qt::AlignLeft);
    apply();
}

void HeroCard::setValues(const HeroValues& values) {
    // Compares all the fields, so unchanged values cause no new texts and no repaint.
    if (values == m_values)
        return;
    m_values = values;
    apply();
}

QString HeroCard::countWord() const {
    // isHidden() tells whether this part itself was hidden, whereas isVisible() would also be
    // false while the card is not on screen. The getters below depend on apply() setting the
    // visibility of each part explicitly.
    return m_countRow->isHidden() ? QString() : m_countWord->text();
}

QString HeroCard::figureText() const {
    return m_figure->isHidden() ? QString() : m_figure->text();
}

// Gives the quiet line for a count of 0, "Vendiste " with the total from 1 on, and an empty string
// while there is no count.
QString HeroCard::sentence() const {
    if (!m_quiet->isHidden())
        return m_quiet->text();
    if (!m_soldRow->isHidden())
        return m_soldLead->text() + m_soldTotal->text();
    return {};
}

QString HeroCard::secondaryLine() const {
    return m_secondary->isHidden() ? QString() : m_secondary->text();
}

QString HeroCard::goalLine() const {
    return m_goalRow->isHidden() ? QString() : m_goal->text();
}

QString HeroCard::streakText() const {
    return m_streak->isHidden() ? QString() : m_streakText->text();
}

// Brings the parts in line with m_values. The count has three cases: none (no summary yet, the
// total text is the big figure), 0 (a quiet day) and 1 or more (the sentence with total and
// average).
void HeroCard::apply() {
    const HeroValues& v = m_values;
    const AppTextTheme text = appTextTheme();
    m_figure->setVisible(!v.count);
    m_countRow->setVisible(v.count.has_value());
    if (v.count) {
        m_count->setText(QString::number(*v.count));
        m_countWord->setText(salesWord(*v.count));
    } else {
        m_figure->setText(v.totalText);
    }

    // Made once, at the first percentage. The callback reads the weekday from the card when the
    // ring is tapped, so it follows later setValues() calls, and the guarded pointer covers a card
    // that is gone.
    if (v.goalPercent && !m_ring) {
        QPointer<HeroCard> self(this);
        m_ring = new GoalRing(*v.goalPercent, kRingSize, [self] {
            if (self)
                fireAndForget(showGoalExplanation(self.data(), self->m_values.weekday), lcApp(),
                              QStringLiteral("explaining the day goal"));
        });
        m_ringBox->layout()->addWidget(m_ring);
    }
    // Without a goal the ring is hidden, not deleted. When a goal returns, the same ring moves on
    // from its last fill instead of starting from empty.
    if (m_ring) {
        if (v.goalPercent)
            m_ring->setPercent(*v.goalPercent);
        m_ring->setVisible(v.goalPercent.has_value());
    }
    // The holder is hidden as well, because a visible empty one would still cost the row its 12 px
    // spacing.
    m_ringBox->setVisible(v.goalPercent.has_value());

    // An optional without a value does not equal 0, so the quiet line needs a real count of zero
    // and stays away while there is no summary.
    m_quiet->setVisible(v.count == 0);
    m_soldRow->setVisible(v.count.value_or(0) >= 1);
    m_soldTotal->setText(v.totalText);
    QStringList secondary;
    // With sales, the average and the dollars are joined as "Promedio X · Y", or whichever of them
    // is given. A count of 0 leaves the line empty even if dollars are given; without a count the
    // dollars stand alone.
    if (v.count.value_or(0) >= 1) {
        if (v.averageText)
            secondary << QStringLiteral("Promedio ") + *v.averageText;
        if (v.usdText)
            secondary << *v.usdText;
    } else if (!v.count && v.usdText) {
        secondary << *v.usdText;
    }
    m_secondary->setText(secondary.join(QStringLiteral(" · ")));
    m_secondary->setVisible(!secondary.isEmpty());

    // A percentage wins over goalPending. The wording and icon change at exactly 100: 99 still
    // gives "Hoy llevas 99 %". Both branches set the style again, since the text block may come
    // from the other one.
    if (v.goalPercent) {
        const bool reached = *v.goalPercent >= 100;
        m_goalIcon->setText((reached ? kReachedIcon : kGoalIcon).text());
        m_goalIcon->show();
        m_goal->setStyle(text.bodyMedium);
        m_goal->setText(
            reached
                ? QStringLiteral("¡Hoy ya superas lo que vendes un ") + v.weekday + QStringLiteral(" normal!")
                : QStringLiteral("Hoy llevas ") + QString::number(*v.goalPercent) +
                      QStringLiteral(" % de lo que vendes un ") + v.weekday + QStringLiteral(" normal"));
        m_goalRow->show();
    } else if (v.goalPending) {
        m_goalIcon->hide();
        m_goal->setStyle(withSecondaryColor(text.bodySmall));
        m_goal->setText(
            QStringLiteral("Meta del día: aparecerá cuando lleves 2 semanas vendiendo. Compara lo "
                           "que vendes hoy con lo que vendes un ") +
            v.weekday + QStringLiteral(" normal."));
        m_goalRow->show();
    } else {
        m_goalRow->hide();
    }

    // The wording is plural throughout, which fits because HeroValues gives a streak from 2 on.
    m_streak->setVisible(v.streak.has_value());
    if (v.streak)
        m_streakText->setText(QString::number(*v.streak) + QStringLiteral(" días seguidos vendiendo"));

    // The card is read as one phrase: "Ventas de hoy: 3 ventas, " and the total for a count of 3,
    // "0 ventas" without a total for 0, and the total text alone when there is no count.
    QString label = QStringLiteral("Ventas de hoy: ");
    label += v.count ? QString::number(*v.count) + QLatin1Char(' ') + salesWord(*v.count) +
                           (*v.count > 0 ? QStringLiteral(", ") + v.totalText : QString())
                     : v.totalText;
    setSemanticLabel(label);
}

} // namespace verallo
