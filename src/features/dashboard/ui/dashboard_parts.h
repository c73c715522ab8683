#pragma once

#include "app/ui/key_card.h"
#include "features/dashboard/data/dashboard_flow.h"

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QVBoxLayout;

namespace verallo {

class AnimatedValueText;
class AttentionTileView;
class RollingNumber;
class StatCard;
class TextBlock;
class TextLine;

// The wide layout's figure card: the label, the figure scaled down to fit (or a count that rolls up from
// "0"), the sub text on one line and an optional element on the right, 72 px of content (with the text
// scale) so that a row of them lines up.
class MetricCard : public KeyCard {
    Q_OBJECT
public:
    MetricCard(QString label, std::function<void()> onTap, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    // A whole number rolls up from what it was; anything else ("…") is shown as it comes.
    void setValue(const QString& value);
    QString value() const;
    void setSub(const std::optional<QString>& sub);
    QString sub() const;
    // The element on the right (the card takes it), or none.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return m_trailing; }
    void setLabel(const QString& label);

private:
    void describe();

    QString m_label;
    TextLine* m_labelText;
    AnimatedValueText* m_value;
    RollingNumber* m_count;
    TextLine* m_sub;
    QWidget* m_trailingBox;
    QWidget* m_trailing = nullptr;
};

// The status dot beside the title: accent2 while the figures are live, the warning colour otherwise; the
// change of colour takes 280 ms (at once under reduced motion).
class StatusDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChangeMs = 280;

    explicit StatusDot(QWidget* parent = nullptr);
    void setLive(bool live);
    bool isLive() const { return m_live; }
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_live = true;
    qreal m_mix = 0;
    QVariantAnimation m_animation;
};

// The narrow layout's rate card: the rate or "Sin tasa de cambio" over where it came from; a tap opens the
// rate screen.
class RateCard : public KeyCard {
    Q_OBJECT
public:
    RateCard(std::function<void()> onTap, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;
    QString subtitle() const;

private:
    TextLine* m_title;
    TextBlock* m_subtitle;
};

// "Más vendidos del mes": a card with a narrow rank column (wide), or a grouped section whose ranks sit in
// small accent circles (narrow). Made again only when the list changes; hidden while it is empty.
class BestSellersView : public QWidget {
    Q_OBJECT
public:
    BestSellersView(bool wide, QWidget* parent = nullptr);
    void setSellers(const QList<BestSeller>& sellers);
    const QList<BestSeller>& sellers() const { return m_sellers; }

private:
    bool m_wide;
    QList<BestSeller> m_sellers;
    QWidget* m_content = nullptr;
};

// The attention tiles in their order, one view per kind kept while its kind stays, each tapped with `onTap`;
// in the narrow layout every tile comes in as a block of its own.
class TileColumn : public QWidget {
    Q_OBJECT
public:
    TileColumn(std::function<void(const AttentionTile&)> onTap, QWidget* parent = nullptr);
    void setTiles(const QList<AttentionTile>& tiles);
    // The tiles shown, in order.
    QList<AttentionTileView*> views() const;

private:
    struct Shown {
        QWidget* block = nullptr;
        AttentionTileView* view = nullptr;
    };
    std::function<void(const AttentionTile&)> m_onTap;
    QVBoxLayout* m_column;
    std::map<AttentionTile::Kind, Shown> m_views;
    QList<AttentionTile> m_tiles;
};

// The figure cards of the business summary, in pairs: "Esta semana" and "Este mes"; for an administrator
// whose month's profit is known, "Ganancia del mes" and "Gastos del mes"; "Quedan pocos" and "Se acabaron".
// Each opens its page through `open` (a location to push) or `goTo` (a branch of the shell).
class SummaryFigures : public QObject {
    Q_OBJECT
public:
    SummaryFigures(std::function<void(QString)> open, std::function<void(QString)> goTo,
                   QObject* parent = nullptr);

    // The three rows, to place; the profit row is hidden when it does not apply.
    QWidget* periodRow() const { return m_periods; }
    QWidget* profitRow() const { return m_profits; }
    QWidget* stockRow() const { return m_stock; }
    StatCard* card(const QString& label) const;

    void show(const DashboardView& view);

private:
    QWidget* m_periods;
    QWidget* m_profits;
    QWidget* m_stock;
    std::map<QString, StatCard*> m_cards;
};

// `children` side by side, equal widths, `gap` apart, top-aligned.
QWidget* rowOf(const QList<QWidget*>& children, int gap = 12);

} // namespace verallo
