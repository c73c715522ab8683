#pragma once

#include "features/sales/data/sale_row.h"
#include "features/sales/ui/sale_action_bar.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace verallo {

class SaleStatusBadge;

// The wide layout's side panel for the selected sale: "Venta N.º 12" with its state badge, the day, time and
// seller, "Hecha sin conexión" when so; its lines in a scrolling list with what was returned, the delivery
// fee and the note; the total (struck through when cancelled) and the dollar line; then the sale's buttons.
class SaleDetail : public QWidget {
    Q_OBJECT
public:
    explicit SaleDetail(SaleCallbacks callbacks, QWidget* parent = nullptr);

    // Shows `sale` in place.
    void setSale(const SaleRow& sale, bool admin, const std::optional<QString>& sellerName);
    const SaleRow& sale() const { return m_sale; }

    QString titleText() const;
    QString metaText() const;
    QString totalText() const;
    // The texts of the lines list, top to bottom.
    QStringList lineTexts() const;
    SaleStatusBadge* status() const { return m_status; }
    SaleActionBar* actions() const { return m_actions; }

private:
    void rebuildLines();

    SaleRow m_sale;
    std::optional<QString> m_sellerName;
    QLabel* m_title;
    SaleStatusBadge* m_status;
    QLabel* m_meta;
    QLabel* m_offline;
    QWidget* m_lines;
    QVBoxLayout* m_linesLayout;
    QLabel* m_total;
    QLabel* m_usd;
    SaleActionBar* m_actions;
};

} // namespace verallo
