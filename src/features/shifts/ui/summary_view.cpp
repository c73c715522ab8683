/*
 * Turns a shift's summary and its cash moves into columns of widgets. SummaryView and MovesList
 * work alike: refresh() watches the providers, derives a list of plain line values, and rebuilds
 * the column when that list differs from the one last drawn. The stored lines are thus both the
 * record of what is on screen and the test for skipping work. Styles and colours are chosen here,
 * while the texts come ready-made from the line builders.
 */
#include "features/shifts/ui/summary_view.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"
#include "features/payments/data/payments_providers.h"
#include "features/shifts/ui/shift_icons.h"
#include "features/shifts/ui/shift_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Taking an item out hands its ownership to the caller, and deleting the item does not delete its
// widget, so both are released. The widget goes by deleteLater(), which waits for the event loop
// in case one of its own events is still being handled. This suits columns that hold widgets
// directly, as both here do; the widgets of a nested layout would be left behind.
void clear(QVBoxLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// Has no default branch, so a compiler that checks switches can point out a tone added later.
// Plain leaves the switch for the ordinary label colour below.
ThemeColor toneColor(LineTone tone) {
    switch (tone) {
    case LineTone::Secondary:
        return AppColors::secondaryLabel();
    case LineTone::Good:
        return AppColors::success();
    case LineTone::Bad:
        return AppColors::danger();
    case LineTone::Plain:
        break;
    }
    return AppColors::label();
}

// Works on its own copy of the style, so the weight and colour set here do not reach the theme's
// text style.
TextStyle styled(TextStyle style, int weight, LineTone tone) {
    style = withWeight(std::move(style), weight);
    style.color = toneColor(tone);
    return style;
}

QWidget* divider() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    setFillColor(line, AppColors::separator());
    return line;
}

// A label on the left and its amount on the right.
QWidget* amountRow(const QString& left, const QString& right, const TextStyle& leftStyle,
                   const TextStyle& rightStyle) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The label has stretch 1 and the amount 0, so spare width goes to the label and the amount
    // stays at the right edge.
    layout->addWidget(new TextBlock(left, leftStyle), 1);
    auto* amount = new TextBlock(right, rightStyle, 1, Qt::AlignRight);
    amount->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Aligned to the top so that the amount stays beside the first line when a long label wraps.
    layout->addWidget(amount, 0, Qt::AlignTop);
    return row;
}

// Maps one line to one widget and does not return null, so the caller can add the result
// unchecked.
QWidget* lineWidget(const SummaryLine& line) {
    const AppTextTheme text = appTextTheme();
    switch (line.kind) {
    case SummaryLine::Kind::Headline:
        return new TextBlock(line.left, styled(text.titleMedium, 700, LineTone::Plain));
    case SummaryLine::Kind::Pending:
        return new TextBlock(line.left, styled(text.bodyMedium, 500, LineTone::Plain));
    case SummaryLine::Kind::Heading:
        return new TextBlock(line.left, styled(text.labelLarge, 600, LineTone::Secondary));
    case SummaryLine::Kind::Divider:
        return divider();
    case SummaryLine::Kind::Row: {
        // One weight serves both sides: a bold row, such as a total, has its label and its amount
        // at 700, other rows have both at 400.
        const int weight = line.bold ? 700 : 400;
        return amountRow(line.left, line.right, styled(text.bodyMedium, weight, LineTone::Plain),
                         styled(text.bodyMedium, weight, LineTone::Plain));
    }
    case SummaryLine::Kind::MethodTitle:
        return new TextBlock(line.left, styled(text.bodyMedium, 600, LineTone::Plain));
    // The one kind that takes its colour from the line's tone; the others have a fixed tone.
    case SummaryLine::Kind::Difference:
        return new TextBlock(line.left, styled(text.bodyMedium, 700, line.tone));
    case SummaryLine::Kind::Note:
        return new TextBlock(line.left, styled(text.bodySmall, 400, LineTone::Secondary));
    }
    // Reached for a value outside the listed kinds: an empty widget takes the place.
    return new QWidget;
}

} // namespace

SummaryView::SummaryView(ProviderContainer& container, Json summary, bool live, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }), m_summary(std::move(summary)),
      m_live(live), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("summaryView"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    refresh();
}

// Both values are replaced before the single refresh(), so a new summary is never drawn with the
// old live state.
void SummaryView::setSummary(Json summary, bool live) {
    m_summary = std::move(summary);
    m_live = live;
    refresh();
}

void SummaryView::refresh() {
    const PaymentConfig config = m_watch.watch(paymentConfigProvider).valueOrNull().value_or(PaymentConfig{});
    QList<SummaryLine> lines = summaryLines(m_summary, config, m_live);
    // Equal lines keep the widgets already there, so a set-up change that does not alter the text
    // causes no rebuild. The count matters at the start, when the stored list is empty without
    // anything having been drawn.
    if (lines == m_lines && m_column->count() > 0)
        return;
    m_lines = std::move(lines);
    clear(m_column);
    for (const SummaryLine& line : m_lines)
        m_column->addWidget(lineWidget(line));
}

MovesList::MovesList(ProviderContainer& container, QString shiftId, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }), m_shiftId(std::move(shiftId)),
      m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("movesList"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    refresh();
}

// The same id returns early. A different one makes refresh() watch the provider of that shift.
void MovesList::setShiftId(const QString& shiftId) {
    if (shiftId == m_shiftId)
        return;
    m_shiftId = shiftId;
    refresh();
}

void MovesList::refresh() {
    const AsyncValue<QList<CashMove>> moves = m_watch.watch(cashMovesProvider(m_shiftId));
    QList<MoveLine> lines;
    // On an error the list stays empty, so moves shown before are removed too; while loading
    // without a value it is empty as well.
    if (!moves.hasError())
        for (const CashMove& move : moves.valueOrNull().value_or(QList<CashMove>{}))
            lines << moveLine(move);
    // Unlike the summary, an empty list that was already empty counts as drawn, since there is
    // nothing to build for it.
    if (lines == m_lines && (lines.isEmpty() || m_column->count() > 0))
        return;
    m_lines = std::move(lines);
    clear(m_column);
    // Hides the whole widget together with its title when no moves are left, and shows it again
    // once there are some. The return below then skips building a title without rows.
    setVisible(!m_lines.isEmpty());
    if (m_lines.isEmpty())
        return;
    const AppTextTheme text = appTextTheme();
    m_column->addWidget(new TextBlock(QStringLiteral("Movimientos de caja"),
                                      styled(text.labelLarge, 600, LineTone::Secondary)));
    for (const MoveLine& line : m_lines) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // Direction is told by icon and colour together: money going out gets the danger colour,
        // money coming in the success colour.
        layout->addWidget(iconLabel(line.out ? shift_icons::moneyOut : shift_icons::moneyIn, 20,
                                    line.out ? AppColors::danger() : AppColors::success()),
                          0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new TextBlock(line.title, styled(text.bodyMedium, 500, LineTone::Plain)));
        texts->addWidget(new TextBlock(line.subtitle, styled(text.bodySmall, 400, LineTone::Secondary)));
        layout->addLayout(texts, 1);
        layout->addWidget(
            new TextBlock(line.amount, styled(text.bodyMedium, 700, LineTone::Plain), 1, Qt::AlignRight), 0,
            Qt::AlignTop);
        m_column->addWidget(row);
    }
}

} // namespace verallo
