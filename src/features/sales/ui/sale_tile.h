#pragma once

#include "features/sales/data/sale_row.h"
#include "features/sales/ui/sale_action_bar.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace verallo {

class AnimatedSize;
class Chevron;
class FoldHeader;

// One sale of the narrow list, closed at first: "N.º 12" and the total, struck through when cancelled, over
// the time, the payment method and what applies of the seller (administrators only), "pendiente de cobro",
// "ANULADA" and "hecha sin conexión". Opened: its lines with what was returned, the delivery fee, the dollar
// line, the note and the sale's buttons.
class SaleTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFoldMs = 240;

    explicit SaleTile(SaleCallbacks callbacks, QWidget* parent = nullptr);

    // Shows `sale` in place; the tile stays open or closed.
    void setSale(const SaleRow& sale, bool admin, const std::optional<QString>& sellerName);
    const SaleRow& sale() const { return m_sale; }

    bool isOpen() const { return m_open; }
    void setOpen(bool open, bool animate = true);

    QString titleText() const;
    QString totalText() const;
    QString subtitleText() const;
    // The texts of the opened part, top to bottom.
    QStringList detailTexts() const;
    FoldHeader* header() const { return m_header; }
    SaleActionBar* actions() const { return m_actions; }

private:
    void rebuildLines();

    SaleRow m_sale;
    bool m_admin = false;
    std::optional<QString> m_sellerName;
    bool m_open = false;
    FoldHeader* m_header;
    QLabel* m_title;
    QLabel* m_total;
    QLabel* m_subtitle;
    Chevron* m_chevron;
    AnimatedSize* m_body;
    QWidget* m_lines;
    QVBoxLayout* m_linesLayout;
    QLabel* m_usd;
    QLabel* m_note;
    SaleActionBar* m_actions;
};

} // namespace verallo
