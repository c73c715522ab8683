#pragma once

#include "app/ui/fold_header.h"
#include "features/catalog/data/catalog_records.h"
#include "features/catalog/data/zone_search.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace verallo {

class IconButton;
class TextBlock;

// One zone of the list: its municipality and price, a tap that asks to change the price, and the button
// that asks to remove it.
class ZoneRow : public QWidget {
    Q_OBJECT
public:
    explicit ZoneRow(const DeliveryZone& zone, QWidget* parent = nullptr);

    const DeliveryZone& zone() const { return m_zone; }
    void setZone(const DeliveryZone& zone);
    FoldHeader* editArea() const { return m_edit; }
    IconButton* removeButton() const { return m_remove; }
    QString priceText() const;

signals:
    void editRequested();
    void removeRequested();

private:
    DeliveryZone m_zone;
    QString m_price;
    FoldHeader* m_edit;
    IconButton* m_remove;
};

// The card of one province: its name with "Quitar todas", then its zones in the order of the list.
class ZoneCard : public QWidget {
    Q_OBJECT
public:
    explicit ZoneCard(const QString& province, QWidget* parent = nullptr);

    const QString& province() const { return m_province; }
    QPushButton* removeAllButton() const { return m_removeAll; }
    // The card's rows, in the order shown (hidden ones included).
    const QList<ZoneRow*>& rows() const { return m_rows; }
    void setRows(const QList<ZoneRow*>& rows);

signals:
    void removeAllRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_province;
    QPushButton* m_removeAll;
    QVBoxLayout* m_column;
    QList<ZoneRow*> m_rows;
};

// The delivery zones grouped in one card per province. The cards and rows are made when the zones change
// and kept: a search only shows and hides them, so typing stays quick with hundreds of zones.
class ZoneList : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const DeliveryZone&)> edit;
        std::function<void(const DeliveryZone&)> remove;
        std::function<void(const QString& province)> removeProvince;
    };

    explicit ZoneList(Actions actions, QWidget* parent = nullptr);

    // Makes the cards and rows of `zones`, in the order of `groups` (every zone, unfiltered); rows of zones
    // that stay are kept, with their focus.
    void setZones(const QList<DeliveryZone>& zones, const QList<ZoneGroup>& groups);
    // Shows only the rows of `matching` (groups of the same zones) and the cards that have any.
    void showMatching(const QList<ZoneGroup>& matching);
    const QList<DeliveryZone>& zones() const { return m_zones; }

    // The cards in their order, hidden ones included.
    const QList<ZoneCard*>& cards() const { return m_cards; }
    // The shown cards.
    QList<ZoneCard*> shownCards() const;
    // The row of the zone at `index` of the zones.
    ZoneRow* row(int index) const { return m_rows.value(index); }

private:
    Actions m_actions;
    QVBoxLayout* m_column;
    QList<DeliveryZone> m_zones;
    QList<ZoneRow*> m_rows;
    QList<ZoneCard*> m_cards;
    QHash<QString, ZoneCard*> m_cardOf;
};

} // namespace verallo
