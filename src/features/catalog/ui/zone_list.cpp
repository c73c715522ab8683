#include "features/catalog/ui/zone_list.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "core/money/money.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

namespace verallo {

namespace {

constexpr VrIcon kRemove{0xE15D};

constexpr int kRowPadding = 10;
// At most this many rows shown or hidden by a keystroke change where they stand.
constexpr int kShownInPlace = 8;
constexpr int kTextInset = 12;

// The tap area of a zone, one button for screen readers that folds nothing. It draws its two texts itself,
// on one line each and of a height that needs no measuring of wrapped lines: hundreds of rows are laid out
// again whenever a search shows or hides them.
class ZoneEditArea : public FoldHeader {
public:
    explicit ZoneEditArea(std::function<void()> onTap) : FoldHeader(12, std::move(onTap)) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    void setTexts(const QString& municipality, const QString& price) {
        m_municipality = municipality;
        m_price = price;
        update();
    }

    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }

    QSize sizeHint() const override {
        const QFontMetrics metrics(appTextTheme().bodyLarge.font.current());
        return {200, std::max(44, metrics.height() + 2 * kRowPadding)};
    }
    QSize minimumSizeHint() const override { return {80, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override {
        FoldHeader::paintEvent(event);
        const AppTextTheme text = appTextTheme();
        const TextStyle name = text.bodyLarge.current();
        const TextStyle amount = withWeight(text.bodyLarge, 600).current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRect inner = rect().adjusted(kTextInset, 0, -8, 0);
        painter.setFont(amount.font);
        const int priceWidth =
            std::min(QFontMetrics(amount.font).horizontalAdvance(m_price), inner.width() / 2);
        painter.setPen(amount.color);
        painter.drawText(inner, int(Qt::AlignRight | Qt::AlignVCenter) | Qt::TextSingleLine, m_price);
        painter.setFont(name.font);
        painter.setPen(name.color);
        const QRect left = inner.adjusted(0, 0, -(priceWidth + 12), 0);
        painter.drawText(left, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                         elidedText(QFontMetrics(name.font), m_municipality, left.width()));
    }

private:
    QString m_municipality;
    QString m_price;
};

using ZoneKey = std::pair<QString, QString>;

ZoneKey keyOf(const DeliveryZone& zone) {
    return {zone.province, zone.municipality};
}

} // namespace

ZoneRow::ZoneRow(const DeliveryZone& zone, QWidget* parent)
    : QWidget(parent), m_zone(zone), m_edit(new ZoneEditArea([this] { emit editRequested(); })) {
    setObjectName(QStringLiteral("zoneRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_edit->setObjectName(QStringLiteral("editZone"));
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
    m_price = Money::cup(zone.price);
    static_cast<ZoneEditArea*>(m_edit)->setTexts(zone.municipality, m_price);
    m_edit->setAccessibleLabel(zone.municipality + QStringLiteral(", ") + m_price);
    const QString remove = QStringLiteral("Quitar ") + zone.municipality;
    m_remove->setToolTip(remove);
    m_remove->setAccessibleName(remove);
}

QString ZoneRow::priceText() const {
    return m_price;
}

ZoneCard::ZoneCard(const QString& province, QWidget* parent)
    : QWidget(parent), m_province(province), m_removeAll(new QPushButton(QStringLiteral("Quitar todas"))) {
    setObjectName(QStringLiteral("zoneCard"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(4, 8, 4, 8);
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
}

void ZoneCard::paintEvent(QPaintEvent*) {
    // The list card's fill, edge and corners, painted here rather than by a card surface: a surface with a
    // shadow draws its whole content through an off-screen picture on every paint, and blurs the shadow again
    // at every change of height, which a card of a hundred rows cannot afford while the user types.
    const SurfaceDecoration card = KeyCard::decorationFor(KeyCardKind::List);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal edge = card.border ? card.border->width : 0;
    const QPainterPath shape =
        roundedPath(QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2), card.radii);
    if (card.fill)
        painter.fillPath(shape, *card.fill);
    if (card.border)
        painter.strokePath(shape, QPen(card.border->color, edge));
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
    int changes = 0;
    for (int i = 0; i < m_rows.size(); ++i)
        changes += m_rows[i]->parentWidget() && m_rows[i]->isHidden() == shown[i] ? 1 : 0;
    // Each widget shown under visible parents lays all of them out again at once: hundreds of rows shown one
    // by one would lay the page out hundreds of times. Behind a hidden list it is done once, when the list
    // shows again; unless the keys are in the list, which hiding it would take them from. A few rows are
    // cheaper shown where they are.
    const bool hideFirst =
        changes > kShownInPlace && isVisible() && !isAncestorOf(QApplication::focusWidget());
    if (hideFirst)
        hide();
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->parentWidget())
            m_rows[i]->setVisible(shown[i]);
    for (ZoneCard* card : m_cards) {
        const QList<ZoneRow*>& rows = card->rows();
        card->setVisible(
            std::any_of(rows.begin(), rows.end(), [](ZoneRow* row) { return !row->isHidden(); }));
    }
    if (hideFirst)
        show();
}

QList<ZoneCard*> ZoneList::shownCards() const {
    QList<ZoneCard*> shown;
    for (ZoneCard* card : m_cards)
        if (!card->isHidden())
            shown.append(card);
    return shown;
}

} // namespace verallo
