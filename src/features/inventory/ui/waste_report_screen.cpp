/*
 * Shows the waste records of one period as a total over a list, and swaps the whole content for a
 * notice when the user is not an administrator. The constructor builds the fixed parts once; only
 * the report area is torn down and rebuilt. A change of membership or period goes through watch(),
 * which picks the provider to listen to, and then refresh(), which draws the value that provider
 * holds. Both share the chosen period, the role flag and the copy of the last drawn value.
 */
#include "features/inventory/ui/waste_report_screen.h"

#include "app/errors/friendly_error.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/choice_chip.h"
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/screen_intro.h"
#include "app/ui/stat_card.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/inventory/ui/stock_icons.h"
#include "features/inventory/ui/stock_rows.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;

// The specification is filled by position, so these values must keep the order of the fields in
// StockRowSpec; the last two replace its default height and object name.
QWidget* recordRow(const WasteRecord& record) {
    return stockRow({stock_icons::loss, AppColors::danger(), record.name, record.subtitle(),
                     record.quantityText(), withWeight(appTextTheme().bodyMedium, 600),
                     Money::cup(record.costCup), 64, "wasteRow"});
}

} // namespace

WasteReportScreen::WasteReportScreen(ProviderContainer& container, QWidget* parent)
    // The report lies over the hub or the inventory: the bar's arrow goes back there.
    : HubPage(container, {.title = QStringLiteral("Mermas")}, parent), m_container(container) {
    setObjectName(QStringLiteral("wasteReportScreen"));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    addBody(column);

    // This notice and m_content sit in the same column with the same stretch. watch() keeps just
    // one of them visible, so that one gets the whole height.
    m_notAdmin =
        new EmptyState(stock_icons::loss, QStringLiteral("Solo el administrador puede ver las mermas."));
    m_notAdmin->setObjectName(QStringLiteral("wasteNotAdmin"));
    column->addWidget(m_notAdmin, 1);

    m_content = new QWidget;
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);
    auto* intro =
        new ScreenIntro(QStringLiteral("mermas"), stock_icons::loss, QStringLiteral("Mermas"),
                        QStringLiteral("Merma es lo que se te pierde: vencido, roto o dañado. Aquí ves "
                                       "cuánto dinero se fue en eso. Se anota desde el inventario, en "
                                       "cada producto."),
                        QStringLiteral("merma"));
    bindScreenIntro(intro, container);
    auto* introBox = new QVBoxLayout;
    introBox->setContentsMargins(kSide, 0, kSide, 0);
    introBox->addWidget(intro);
    content->addLayout(introBox);

    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(kSide, 0, kSide, 0);
    chipRow->setSpacing(8);
    for (WastePeriod period : wastePeriods()) {
        // The chip stores no selection of its own: the first function compares its period with
        // m_period when asked, the second reports a tap. The period is captured by value because
        // the loop variable is gone by then.
        auto* chip = new ChoiceChip(
            wastePeriodLabel(period), [this, period] { return m_period == period; },
            [this, period] { setPeriod(period); });
        chip->setObjectName(QStringLiteral("period:") + wastePeriodCode(period));
        m_chips.push_back(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    QScrollArea* chipScroll = horizontalScroll(chips);
    chipScroll->setFixedHeight(52);
    content->addWidget(chipScroll);

    m_report = new QWidget;
    m_report->setObjectName(QStringLiteral("wasteReport"));
    m_reportLayout = new QVBoxLayout(m_report);
    m_reportLayout->setContentsMargins(0, 0, 0, 0);
    m_reportLayout->setSpacing(8);
    content->addWidget(m_report, 1);
    column->addWidget(m_content, 1);

    // Listening comes last because watch() uses the notice, the content and the report layout
    // built above. The direct call sets up the first view; the listener covers later membership
    // changes.
    m_membership = container.listen(membershipProvider, [this](const auto&) { watch(); });
    watch();
}

void WasteReportScreen::setPeriod(WastePeriod period) {
    if (period == m_period)
        return;
    // The new period must be stored before the chips sync, since they read m_period to decide
    // which one is selected.
    m_period = period;
    for (ChoiceChip* chip : m_chips)
        chip->sync();
    watch();
}

void WasteReportScreen::watch() {
    const std::optional<Membership> membership = loadedMembership(m_container);
    // A membership that has not loaded counts as no administrator, so the notice shows until the
    // role is known.
    m_admin = membership && membership->isAdmin();
    m_notAdmin->setVisible(!m_admin);
    m_content->setVisible(m_admin);
    // Only the chosen period is watched: the one left is dropped, and choosing it again asks anew.
    m_records = {};
    // Forgetting the drawn value makes the refresh below rebuild the area even if the new period's
    // value equals the old one.
    m_drawn.reset();
    // Listening is what requests the report, so it is left out for anybody who is not an
    // administrator.
    if (m_admin)
        m_records = m_container.listen(wasteReportProvider(wastePeriodCode(m_period)),
                                       [this](const auto&) { refresh(); });
    // Draws the state the provider has at this moment, such as loading; later ones arrive through
    // the listener.
    refresh();
}

void WasteReportScreen::refresh() {
    if (!m_admin)
        return;
    // The key must be built as in watch(), or this would read another period than the one listened
    // to.
    const AsyncValue<QList<WasteRecord>> value =
        m_container.read(wasteReportProvider(wastePeriodCode(m_period)));
    // A notification with an equal value stops here. Rebuilding would create a new scroll area and
    // lose the user's place in the list.
    if (m_drawn && *m_drawn == value)
        return;
    m_drawn = value;
    clearStockLayout(m_reportLayout);
    if (value.isLoading()) {
        m_reportLayout->addWidget(new VeralloLoader(VeralloSize::Medium), 1, Qt::AlignCenter);
        return;
    }
    if (value.hasError()) {
        m_reportLayout->addWidget(
            new EmptyState(stock_icons::offline,
                           QStringLiteral("Las mermas necesitan conexión.\n") + friendlyError(value.error())),
            1);
        return;
    }
    // Loading and error have returned above, so what remains is expected to hold a list.
    const QList<WasteRecord>& records = *value.valueOrNull();
    if (records.isEmpty()) {
        m_reportLayout->addWidget(
            new EmptyState(stock_icons::inStock,
                           QStringLiteral("No has perdido nada en estas fechas.\nSi un producto "
                                          "se vence o se rompe, anótalo desde el inventario y "
                                          "aparecerá aquí.")),
            1);
        return;
    }
    auto* summary = new StatCard(QStringLiteral("Total perdido"), Money::cup(wasteTotal(records)),
                                 QString::number(records.size()) + QStringLiteral(" registros"));
    summary->setObjectName(QStringLiteral("wasteTotal"));
    // The card is wrapped in a widget of its own, which carries the side margins and which
    // clearStockLayout() can remove whole.
    auto* summaryBox = new QWidget;
    auto* summaryLayout = new QVBoxLayout(summaryBox);
    summaryLayout->setContentsMargins(kSide, 0, kSide, 0);
    summaryLayout->addWidget(summary);
    m_reportLayout->addWidget(summaryBox);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 12);
    rows->setSpacing(0);
    // A divider goes before each row except the first, so 3 records get 2 dividers and none trails
    // the list.
    bool first = true;
    for (const WasteRecord& record : records) {
        if (!first)
            rows->addWidget(stockDivider());
        first = false;
        rows->addWidget(recordRow(record));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    rows->addStretch();
    // Only the rows scroll; the total was added outside this area and stays in view.
    m_reportLayout->addWidget(verticalScroll(list), 1);
}

} // namespace verallo
