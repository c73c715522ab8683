#pragma once

#include "app/ui/hub_page.h"
#include "core/json/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace verallo {

class AnimatedValueText;
class BarChart;
class EmptyState;
class KeyCard;
class ProductStatsFlow;
class QuantityTierStatsSection;
class SkeletonList;
class TextBlock;

// How the shop's products sell, for its administrator. Without a product: every product's quantity, revenue
// and profit in the current day, week, month or year, with their total and, at the end, the quantity tiers;
// a product's card opens its own page. With one: that product's last 14 days, 12 weeks, 12 months or 5
// years as a chart (oldest first) and a list (newest first). The first load runs once the screen has been
// drawn; after that only a unit chip loads again (the chosen one too). Anyone else reads the refusal and the
// server is not asked. Embedded (the "Productos" tab of "Mis números") it has no bar of its own.
class ProductStatsScreen : public HubPage {
    Q_OBJECT
public:
    ProductStatsScreen(ProviderContainer& container, bool embedded, std::optional<QString> productId = {},
                       std::optional<QString> productName = {}, QWidget* parent = nullptr);

    ProductStatsFlow* flow() const { return m_flow; }
    // "Día", "Semana", "Mes", "Año".
    const QList<QPushButton*>& chips() const { return m_chips; }
    // The state shown now; each null while another is.
    SkeletonList* skeleton() const;
    EmptyState* failure() const;
    EmptyState* nothingSold() const;
    QWidget* list() const;
    // The total card.
    TextBlock* totalLabel() const { return m_totalLabel; }
    AnimatedValueText* totalValue() const { return m_totalValue; }
    TextBlock* totalProfit() const { return m_totalProfit; }
    // The cards under the total, in order, and what each says: "title|subtitle|right".
    const QList<KeyCard*>& rowCards() const { return m_rowCards; }
    const QStringList& shownRows() const { return m_shownRows; }
    // The product's chart; null in the ranking and while none is shown.
    BarChart* chart() const { return m_chart; }
    // The ranking's quantity tiers; null for a product and while none is shown.
    QuantityTierStatsSection* tiers() const { return m_tiers; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void present();
    void showRanking(const std::vector<Json>& rows);
    void showSeries(const std::vector<Json>& rows);
    void clearRows();

    ProviderContainer& m_container;
    ProductStatsFlow* m_flow;
    QList<QPushButton*> m_chips;
    SkeletonList* m_skeleton;
    EmptyState* m_failure;
    EmptyState* m_empty;
    QWidget* m_list;
    QWidget* m_listBox;
    TextBlock* m_totalLabel;
    AnimatedValueText* m_totalValue;
    TextBlock* m_totalProfit;
    QVBoxLayout* m_rows;
    QList<KeyCard*> m_rowCards;
    QStringList m_shownRows;
    BarChart* m_chart = nullptr;
    QuantityTierStatsSection* m_tiers = nullptr;
    int m_shownGeneration = 0;
    bool m_firstShown = false;
};

} // namespace verallo
