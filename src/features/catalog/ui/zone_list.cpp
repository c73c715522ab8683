#include "features/catalog/ui/zone_list.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "core/money/money.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

namespace verallo {

namespace {

constexpr VrIcon kRemove{0xE15D};

// The tap area of a zone: one button for screen readers, that folds nothing.
class ZoneEditArea : public FoldHeader {
public:
    explicit ZoneEditArea(std::function<void()> onTap) : FoldHeader(12, std::move(onTap)) {}
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }
};

using ZoneKey = std::pair<QString, QString>;

ZoneKey keyOf(const DeliveryZone& zone) {
    return {zone.province, zone.municipality};
}

} // namespace

ZoneRow::ZoneRow(const DeliveryZone& zone, QWidget* parent)
    : QWidget(parent), m_zone(zone), m_edit(new ZoneEditArea([this] { emit editRequested(); })) {
    setObjectName(QStringLiteral("zoneRow"));
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_edit->setObjectName(QStringLiteral("editZone"));
    auto* words = new QHBoxLayout(m_edit);
    words->setContentsMargins(12, 10, 8, 10);
    words->setSpacing(12);
    m_municipality = new TextBlock(QString(), text.bodyLarge);
    m_price = new TextBlock(QString(), withWeight(text.bodyLarge, 600), 1, Qt::AlignRight);
    m_price->setObjectName(QStringLiteral("zonePrice"));
    for (QWidget* child : {static_cast<QWidget*>(m_municipality), static_cast<QWidget*>(m_price)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    words->addWidget(m_municipality, 1, Qt::AlignVCenter);
    words->addWidget(m_price, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 1);
    m_remove = new IconButton(kRemove, 22, QString());
    m_remove->setObjectName(QStringLiteral("removeZone"));
    m_remove->setFixedSize(44, 44);
    connect(m_remove, &QToolButton::clicked, this, &ZoneRow::removeRequested);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    setZone(zone);
}

void ZoneRow::setZone(const DeliveryZone& zone) {
    m_zone = zone;
    m_municipality->setText(zone.municipality);
    m_price->setText(Money::cup(zone.price));
    m_edit->setAccessibleLabel(zone.municipality + QStringLiteral(", ") + m_price->text());
    const QString remove = QStringLiteral("Quitar ") + zone.municipality;
    m_remove->setToolTip(remove);
    m_remove->setAccessibleName(remove);
}

QString ZoneRow::priceText() const {
    return m_price->text();
}

ZoneCard::ZoneCard(const QString& province, QWidget* parent)
    : QWidget(parent), m_province(province), m_removeAll(new QPushButton(QStringLiteral("Quitar todas"))) {
    setObjectName(QStringLiteral("zoneCard"));
    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 0, 4);
    header->addWidget(new TextBlock(province, withWeight(appTextTheme().titleMedium, 600)), 1,
                      Qt::AlignVCenter);
    m_removeAll->setObjectName(QStringLiteral("removeProvince"));
    m_removeAll->setProperty("variant", QStringLiteral("text"));
    m_removeAll->setProperty("tone", QStringLiteral("danger"));
    m_removeAll->setAccessibleName(QStringLiteral("Quitar todas las zonas de ") + province);
    connect(m_removeAll, &QPushButton::clicked, this, &ZoneCard::removeAllRequested);
    header->addWidget(m_removeAll, 0, Qt::AlignVCenter);
    m_column->addLayout(header);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new KeyCard(body, {}, QMargins(4, 8, 4, 8), QMargins()));
}

void ZoneCard::setRows(const QList<ZoneRow*>& rows) {
    if (rows == m_rows)
        return;
    // The header stays first; the rows follow in the order given.
    while (m_column->count() > 1)
        delete m_column->takeAt(1);
    for (ZoneRow* row : rows)
        m_column->addWidget(row);
    m_rows = rows;
}

ZoneList::ZoneList(Actions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("zoneList"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
}

void ZoneList::setZones(const QList<DeliveryZone>& zones, const QList<ZoneGroup>& groups) {
    // The rows there are, by their zone's place; a zone listed twice takes them in turn.
    std::map<ZoneKey, std::deque<ZoneRow*>> spareRows;
    for (ZoneRow* row : m_rows)
        spareRows[keyOf(row->zone())].push_back(row);
    QList<ZoneRow*> rows;
    rows.reserve(zones.size());
    for (const DeliveryZone& zone : zones) {
        std::deque<ZoneRow*>& kept = spareRows[keyOf(zone)];
        if (!kept.empty()) {
            rows.append(kept.front());
            kept.pop_front();
            rows.last()->setZone(zone);
            continue;
        }
        auto* row = new ZoneRow(zone);
        // The row's zone as it stands at the tap: its price may have changed since it was made.
        connect(row, &ZoneRow::editRequested, this, [this, row] {
            if (m_actions.edit)
                m_actions.edit(row->zone());
        });
        connect(row, &ZoneRow::removeRequested, this, [this, row] {
            if (m_actions.remove)
                m_actions.remove(row->zone());
        });
        rows.append(row);
    }

    QHash<QString, ZoneCard*> spareCards = m_cardOf;
    QList<ZoneCard*> cards;
    QHash<QString, ZoneCard*> cardOf;
    for (const ZoneGroup& group : groups) {
        ZoneCard* card = spareCards.take(group.province);
        if (!card) {
            card = new ZoneCard(group.province);
            const QString province = group.province;
            connect(card, &ZoneCard::removeAllRequested, this, [this, province] {
                if (m_actions.removeProvince)
                    m_actions.removeProvince(province);
            });
        }
        QList<ZoneRow*> members;
        members.reserve(group.zones.size());
        for (int index : group.zones)
            if (index >= 0 && index < rows.size())
                members.append(rows[index]);
        card->setRows(members);
        cards.append(card);
        cardOf.insert(group.province, card);
    }
    if (cards != m_cards) {
        while (m_column->count() > 0)
            delete m_column->takeAt(0);
        for (ZoneCard* card : cards)
            m_column->addWidget(card);
    }
    // What is gone may be the sender of the click that removed it: it goes once the click is over.
    for (auto& [key, left] : spareRows)
        for (ZoneRow* row : left) {
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
    for (ZoneCard* card : std::as_const(spareCards)) {
        card->hide();
        card->setParent(nullptr);
        card->deleteLater();
    }
    m_zones = zones;
    m_rows = rows;
    m_cards = cards;
    m_cardOf = cardOf;
}

void ZoneList::showMatching(const QList<ZoneGroup>& matching) {
    QList<bool> shown(m_rows.size(), false);
    for (const ZoneGroup& group : matching)
        for (int index : group.zones)
            if (index >= 0 && index < shown.size())
                shown[index] = true;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->parentWidget())
            m_rows[i]->setVisible(shown[i]);
    for (ZoneCard* card : m_cards) {
        const QList<ZoneRow*>& rows = card->rows();
        card->setVisible(
            std::any_of(rows.begin(), rows.end(), [](ZoneRow* row) { return !row->isHidden(); }));
    }
}

QList<ZoneCard*> ZoneList::shownCards() const {
    QList<ZoneCard*> shown;
    for (ZoneCard* card : m_cards)
        if (!card->isHidden())
            shown.append(card);
    return shown;
}

} // namespace verallo
