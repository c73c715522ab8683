#pragma once

#include "app/state/provider_watcher.h"
#include "core/state/state.h"
#include "app/ui/hub_page.h"
#include "features/reports/data/period.h"
#include "features/statistics/data/sellers.h"

#include <optional>

class QScrollArea;

namespace verallo {

class EmptyState;
class KeyCard;
class OfflineBanner;
class PeriodSelector;
class SkeletonFigureCard;
class TextBlock;

// "Ventas por vendedor" ("/mas/vendedores"): for the chosen period (the shop's current week at first), what
// each member sold, their share of the total and their profit when the server gives it; a card opens that
// seller's sheet with the products they sold. The list shown stays while it is read again (a pull, F5, or a
// sale made or sent); a period read for the first time shows a placeholder. What a seller sees is what the
// server lets them see. Names are drawn as plain text.
class SellersScreen : public HubPage {
    Q_OBJECT
public:
    explicit SellersScreen(ProviderContainer& container, QWidget* parent = nullptr);

    const Period& period() const { return m_period; }
    void setPeriod(const Period& period);
    PeriodSelector* selector() const { return m_selector; }
    // The state shown now; each null while another is.
    SkeletonFigureCard* skeleton() const;
    EmptyState* failure() const;
    // "Nadie ha vendido en estas fechas…".
    EmptyState* nobody() const;
    OfflineBanner* offlineBanner() const { return m_banner; }
    TextBlock* total() const;
    QList<KeyCard*> cards() const { return m_cards; }
    // What the cards show, in order: "name|counts|profit|amount|share" each.
    QStringList shownRows() const { return m_shownRows; }

    void refresh();

private:
    void subscribe();
    void present();

    ProviderWatcher m_watch;
    Period m_period;
    ProviderSubscription m_subscription;
    AsyncValue<SellersResult> m_result = AsyncValue<SellersResult>::loading();
    PeriodSelector* m_selector;
    SkeletonFigureCard* m_skeleton;
    EmptyState* m_failure;
    EmptyState* m_nobody;
    QWidget* m_list;
    OfflineBanner* m_banner;
    TextBlock* m_total;
    QWidget* m_cardsBox;
    QList<KeyCard*> m_cards;
    QStringList m_shownRows;
    std::optional<SellersResult> m_shown;
};

} // namespace verallo
