/*
 * Draws the net profit card and builds the rows that explain the figure. The card's colour hangs
 * on one number, m_gain, from 0 (loss) to 1 (gain): setResult() moves it, through an animation or
 * in one step, and paintEvent() mixes the two gradients by it. The texts change with each result,
 * the colours only when the result crosses between gain and loss. makeProfitSection() keeps no
 * state and returns a new section on each call.
 */
#include "features/expenses/ui/result_card.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/grouped_section.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"
#include "features/reports/ui/figure_row.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr qreal kRadius = 20;
constexpr qreal kSoftText = 0.9;

// Moves each channel from a to b by share: red 0.2 and 0.6 with share 0.25 give 0.3. A share of 0
// returns a's colour and 1 returns b's. Alpha is not carried over, so the result is opaque.
QColor mixed(const QColor& a, const QColor& b, qreal share) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share,
                            a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share);
}

ThemeColor rowTone(ProfitRow::Tone tone) {
    // Without a default case, compilers can warn when a new tone is not handled here; until then
    // it would get the plain label colour.
    switch (tone) {
    case ProfitRow::Tone::Collected:
    case ProfitRow::Tone::Gain:
        return AppColors::success();
    case ProfitRow::Tone::Pending:
        return AppColors::warning();
    case ProfitRow::Tone::Loss:
        return AppColors::danger();
    case ProfitRow::Tone::Plain:
        break;
    }
    return AppColors::label();
}

QWidget* profitRow(const ProfitRow& row) {
    const AppTextTheme text = appTextTheme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("profitRow"));
    fillFigureRow(
        box, {.title = row.label,
              .titleStyle = row.bold ? withWeight(text.bodyMedium, 600) : text.bodyMedium,
              .titleLines = 0,
              .detail = row.hint,
              .amount = row.amount,
              .amountStyle = withColor(withWeight(text.bodyMedium, row.bold ? 700 : 500), rowTone(row.tone)),
              // The parts of the sales ("   Cobrado") stand indented under them.
              .margins = QMargins(row.label.startsWith(QLatin1Char(' ')) ? 32 : 16, 10, 16, 10)});
    return box;
}

} // namespace

// m_gain starts at its final value, so the first paint has the right colours without a fade.
ResultCard::ResultCard(const ProfitResult& result, QWidget* parent)
    : QWidget(parent), m_positive(result.positive), m_gain(result.positive ? 1 : 0) {
    setObjectName(QStringLiteral("resultCard"));
    const AppTextTheme text = appTextTheme();
    const ThemeColor white = AppColors::onGainLoss();
    const ThemeColor soft = withOpacity(white, kSoftText);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(4);
    column->addWidget(
        new TextBlock(QStringLiteral("Ganancia neta estimada"), withColor(text.bodyMedium, soft)));
    m_figure = new AnimatedValueText(result.netText, withColor(text.displaySmall, white));
    m_figure->setScaleDownToFit(true);
    m_figure->setObjectName(QStringLiteral("netProfit"));
    column->addWidget(m_figure);
    m_caption = new TextBlock(result.caption, withColor(text.bodySmall, soft));
    m_caption->setObjectName(QStringLiteral("caption"));
    column->addWidget(m_caption);
    connect(&m_colours, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_gain = value.toReal();
        update();
    });
}

void ResultCard::setResult(const ProfitResult& result) {
    m_figure->setText(result.netText);
    m_caption->setText(result.caption);
    if (result.positive == m_positive)
        return;
    m_positive = result.positive;
    const qreal target = m_positive ? 1 : 0;
    // A fade still running must end first, or its next step would overwrite the value set directly
    // below when motion is reduced.
    m_colours.stop();
    const int ms = motionDur(kColourMs);
    if (ms <= 0) {
        m_gain = target;
        update();
        return;
    }
    // The fade starts from the share shown now, so a change of direction midway does not jump: a
    // card at 0.4 on its way to loss goes from 0.4 back to 1. Both ends are qreal, as the
    // animation needs two values of the same type to interpolate.
    m_colours.setStartValue(m_gain);
    m_colours.setEndValue(target);
    m_colours.setDuration(ms);
    m_colours.start();
}

// The gradients are fetched at each paint and not stored, so any repaint uses the colours
// AppColors gives at that moment. The fill runs from the top left corner to the bottom right one.
void ResultCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const GradientColors gain = AppColors::gainGradient();
    const GradientColors loss = AppColors::lossGradient();
    const QRectF box = QRectF(rect());
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, mixed(loss.from, gain.from, m_gain));
    fill.setColorAt(1, mixed(loss.to, gain.to, m_gain));
    painter.fillPath(roundedPath(box, {kRadius, kRadius, kRadius, kRadius}), fill);
}

// The new section has no parent yet; the caller has to put it into a layout, which then gives it
// an owner.
GroupedSection* makeProfitSection(const ProfitResult& result) {
    QList<QWidget*> rows;
    for (const ProfitRow& row : result.rows)
        rows << profitRow(row);
    auto* section =
        new GroupedSection(rows, false, QStringLiteral("Cómo se calcula"),
                           QStringLiteral("No incluye ventas anuladas. Los gastos en USD no se restan "
                                          "aquí."));
    section->setObjectName(QStringLiteral("howItAddsUp"));
    return section;
}

} // namespace verallo
