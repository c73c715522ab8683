/*
 * Fills itself with one card per product, listing its quantity tiers, after a single load started
 * by the first show event. load() awaits the data and passes it to present(), which runs at most
 * once per section. Until then, and after a failure or an empty answer, the layout holds nothing,
 * so no heading stands alone.
 */
#include "features/statistics/ui/quantity_tier_section.h"

#include "app/theme/theme.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/time/clock.h"
#include "features/statistics/data/product_stats.h"

#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

QuantityTierStatsSection::QuantityTierStatsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("quantityTiers"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void QuantityTierStatsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Set before the load starts, so hiding and showing the section again cannot begin a second
    // one. Fresh figures need a new section.
    m_started = true;
    fireAndForget(load(), lcApp(), QStringLiteral("loading the quantity tiers"));
}

QCoro::Task<> QuantityTierStatsSection::load() {
    // The section can be deleted during the wait, as happens when the ranking rebuilds its rows.
    // After the co_await, members are reached only through this pointer.
    QPointer<QuantityTierStatsSection> self(this);
    std::vector<Json> products;
    try {
        products = co_await loadQuantityTierStats(m_container, appClock().now().toUTC());
    } catch (...) {
        // The section is extra to the ranking: a failure leaves it out and the ranking stands.
        qCWarning(lcApp).noquote() << "The quantity tiers did not load:"
                                   << errorLogText(std::current_exception());
        co_return;
    }
    if (self)
        self->present(std::move(products));
}

void QuantityTierStatsSection::present(std::vector<Json> products) {
    const AppTextTheme text = appTextTheme();
    // All the texts are read before any widget is added, so a tier that fails to read leaves the
    // section empty instead of half built.
    QList<QStringList> cards;
    try {
        for (const Json& product : products) {
            // Index 0 is the name, empty if missing, and each tier adds a title and a detail: two
            // tiers make five strings.
            QStringList lines{jsonTextField(product, "name").value_or(QString())};
            const Json& tiers = fieldOrNull(product, "tiers");
            // A product without a list of tiers still gets a card, with its name alone.
            if (tiers.is_array())
                for (const Json& tier : tiers)
                    lines << tierTitle(tier) << tierDetail(tier);
            cards << lines;
        }
    } catch (...) {
        qCWarning(lcApp).noquote() << "A quantity tier does not read:"
                                   << errorLogText(std::current_exception());
        return;
    }
    if (cards.isEmpty())
        return;
    m_column->addSpacing(16);
    m_column->addWidget(
        new TextBlock(QStringLiteral("Ventas por cantidad"), withWeight(text.titleMedium, 700)));
    m_column->addWidget(new TextBlock(QStringLiteral("Últimos 30 días, por tramo de precio"),
                                      withSecondaryColor(text.bodySmall)));
    m_column->addSpacing(8);
    bool first = true;
    for (const QStringList& lines : cards) {
        auto* inside = new QWidget;
        auto* column = new QVBoxLayout(inside);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new TextBlock(lines[0], withWeight(text.bodyLarge, 600), 1));
        // Steps through the pairs: five strings give i = 1 and 3, and a name alone gives no turn.
        for (qsizetype i = 1; i + 1 < lines.size(); i += 2) {
            column->addSpacing(i == 1 ? 6 : 4);
            column->addWidget(new TextBlock(lines[i], text.bodyMedium));
            column->addWidget(new TextBlock(lines[i + 1], withSecondaryColor(text.bodySmall)));
        }
        // The gap goes before each card but the first, which already has the heading's spacing
        // above it.
        if (!first)
            m_column->addSpacing(8);
        first = false;
        m_column->addWidget(new KeyCard(inside, {}, QMargins(16, 14, 16, 14), QMargins()));
    }
    // Moved only now that the cards hold their own text and nothing below reads the argument.
    m_products = std::move(products);
    m_cards = cards;
}

} // namespace verallo
