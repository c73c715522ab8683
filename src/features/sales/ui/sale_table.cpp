/*
 * Shows a history flow's sales as a table, with a model, a delegate that paints the cells and a
 * view that turns taps into selections. The model keeps only the list of sale ids, to tell a
 * changed list from changed contents; the sales themselves are read from the flow at each request.
 * The delegate also goes straight to the flow by row number, so the model's rows must follow the
 * flow's order. All three hold the flow through a QPointer and do nothing once it is gone.
 */
#include "features/sales/ui/sale_table.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/vr_page.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "features/sales/data/history_flow.h"
#include "features/sales/data/sale_texts.h"
#include "features/sales/ui/sale_status_badge.h"

#include <QFontMetricsF>
#include <QPainter>

namespace verallo {

namespace {

// The order is shared by three places: columns(), the text list of Qt::DisplayRole and the switch
// in paintCell(). A column added or moved in one must be changed in the others too.
enum Column { Number, Date, Seller, Items, Method, Status, Total };

// A member the flow does not know and one with an empty name both give the dash, so the cell is
// never blank.
QString sellerText(const HistoryFlow& flow, const SaleRow& sale) {
    const QString name = flow.memberName(sale.soldBy).value_or(QString());
    return name.isEmpty() ? QStringLiteral("—") : name;
}

// Paints from the flow's sale, not from the model's texts, because the cells need the sale's state
// for their fonts, colours and badge.
class SaleTableDelegate : public VrTableDelegate {
public:
    SaleTableDelegate(HistoryFlow* flow, QObject* parent)
        : VrTableDelegate(SaleTable::columns(), 52, parent), m_flow(flow) {}

protected:
    void paintCell(QPainter* painter, int column, const QRectF& content, const QStyleOptionViewItem&,
                   const QModelIndex& index) const override {
        // The row count comes from the model's stored ids, so a paint that arrives before follow()
        // has run could ask for a row the flow no longer has.
        if (!m_flow || index.row() >= m_flow->shownCount())
            return;
        const SaleRow& sale = m_flow->shownSale(index.row());
        const AppTextTheme text = appTextTheme();
        painter->setRenderHint(QPainter::Antialiasing);
        // The font is set before the text is measured, since the eliding uses the painter's
        // current metrics. `end` aligns to the right edge, for the figures.
        const auto draw = [&](const QString& value, const QFont& font, const QColor& color, bool end) {
            painter->setFont(font);
            painter->setPen(color);
            painter->drawText(content, Qt::AlignVCenter | (end ? Qt::AlignRight : Qt::AlignLeft),
                              elidedText(painter->fontMetrics(), value, int(content.width())));
        };
        switch (Column(column)) {
        case Number: {
            // A shop's thousandth sale keeps its whole number in the column's 52 px: smaller rather than cut.
            const QString number = sale.numberText();
            draw(number, fontFitting(withWeight(text.bodyMedium, 700).font, number, content.width()),
                 AppColors::accent(), false);
            break;
        }
        case Date: {
            // "14 dic · 22:30" keeps whole in the column's 104 px: smaller rather than cut.
            const QString when = saleWhen(sale.soldAt, m_flow->today());
            draw(when, fontFitting(text.bodySmall.font, when, content.width()), AppColors::label(), false);
            break;
        }
        case Seller:
            draw(sellerText(*m_flow, sale), text.bodyMedium.font, AppColors::label(), false);
            break;
        case Items:
            draw(Money::qty(sale.itemCount()), text.bodyMedium.font, AppColors::label(), true);
            break;
        case Method:
            draw(methodLabel(sale.paymentMethod), text.bodySmall.font, AppColors::secondaryLabel(), false);
            break;
        case Status: {
            const SaleStatus status = saleStatusOf(sale);
            const QString label = saleStatusLabel(status);
            // The clock goes when the badge would not fit whole with it.
            VrIcon icon = saleStatusIcon(status);
            // With 100 px of room, a badge of 108 px with the clock and 90 without is drawn at 90,
            // without it. The size is then measured again, because dropping the icon changes it. A
            // label still too wide has its box cut to the cell.
            if (VrBadge::sizeFor(label, icon).width() > content.width())
                icon = {};
            const QSize wanted = VrBadge::sizeFor(label, icon);
            const QRectF badge(content.left(), content.center().y() - wanted.height() / 2.0,
                               std::min<qreal>(wanted.width(), content.width()), wanted.height());
            VrBadge::paint(*painter, badge, label, saleStatusColor(status), icon);
            break;
        }
        case Total: {
            QFont font = withWeight(text.bodyMedium, 700).font;
            // `stands()` decides both the strike-out and the grey, so a total that no longer
            // counts is marked twice.
            font.setStrikeOut(!sale.stands());
            draw(saleTotalText(sale), font, !sale.stands() ? AppColors::secondaryLabel() : AppColors::label(),
                 true);
            break;
        }
        }
    }

private:
    QPointer<HistoryFlow> m_flow;
};

} // namespace

SaleTableModel::SaleTableModel(HistoryFlow* flow, QObject* parent)
    : QAbstractListModel(parent), m_flow(flow) {
    // The three signals must have the same signature, as the loop gives their pointers one type.
    // All lead to follow(), which works out for itself what changed.
    for (auto signal : {&HistoryFlow::dataChanged, &HistoryFlow::queryChanged, &HistoryFlow::contextChanged})
        connect(flow, signal, this, [this] { follow(); });
    follow();
}

// Compares the shown ids, in order, with those of the last call. If a, b, c is still a, b, c, the
// rows stay and are only announced as changed, which repaints a new state or selection. If it
// became d, a, b, c, or the same ids in another order, the model is reset. An empty list that
// stays empty emits nothing, as there is no first or last index to name.
void SaleTableModel::follow() {
    QStringList ids;
    if (m_flow) {
        ids.reserve(m_flow->shownCount());
        for (int row = 0; row < m_flow->shownCount(); ++row)
            ids << m_flow->shownSale(row).id;
    }
    if (ids == m_ids) {
        if (!ids.isEmpty())
            emit dataChanged(index(0), index(int(ids.size()) - 1));
        return;
    }
    // The ids may change only between these two calls, so that the view drops its old indexes
    // before rowCount() gives a new answer.
    beginResetModel();
    m_ids = std::move(ids);
    endResetModel();
}

int SaleTableModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_ids.size());
}

// Every role reads the flow's present sale, so the stored ids serve only for counting and
// comparing. A row past the flow's end gives an empty value.
QVariant SaleTableModel::data(const QModelIndex& index, int role) const {
    if (!m_flow || !index.isValid() || index.row() >= m_flow->shownCount())
        return {};
    const SaleRow& sale = m_flow->shownSale(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QStringList{sale.numberText(),
                           saleWhen(sale.soldAt, m_flow->today()),
                           sellerText(*m_flow, sale),
                           Money::qty(sale.itemCount()),
                           methodLabel(sale.paymentMethod),
                           saleStatusLabel(saleStatusOf(sale)),
                           saleTotalText(sale)};
    case Qt::AccessibleTextRole:
        return saleTitle(sale);
    case IdRole:
        return sale.id;
    case VrTableView::SelectedRole: {
        // No selection comes as a null pointer and makes every row unselected.
        const SaleRow* selected = m_flow->selectedSale();
        return selected && selected->id == sale.id;
    }
    default:
        return {};
    }
}

// Built on the first call and kept for the whole run, so the reference stays valid. The two
// columns flagged true, "Art." and "Total", are those paintCell() draws at the right edge.
// "Vendedor" and "Método" have no fixed width; the other five take 416 px together.
const std::vector<VrCol>& SaleTable::columns() {
    static const std::vector<VrCol> columns{
        {QStringLiteral("N.º"), 1, 52},
        {QStringLiteral("Fecha"), 1, 104},
        {QStringLiteral("Vendedor"), 2, std::nullopt},
        {QStringLiteral("Art."), 1, 44, true},
        {QStringLiteral("Método"), 4, std::nullopt},
        {QStringLiteral("Estado"), 1, 112},
        {QStringLiteral("Total"), 1, 104, true},
    };
    return columns;
}

SaleTable::SaleTable(HistoryFlow* flow, QWidget* parent)
    : VrTableView(columns(), parent), m_flow(flow), m_model(new SaleTableModel(flow, this)) {
    setObjectName(QStringLiteral("saleTable"));
    setAccessibleName(QStringLiteral("Ventas"));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A view neither owns its delegate nor deletes it when another is set. The first one is
    // therefore fetched before the change and deleted after it, so the view never points at a
    // deleted delegate.
    QAbstractItemDelegate* stock = itemDelegate();
    setItemDelegate(new SaleTableDelegate(flow, this));
    delete stock;
    setModel(m_model);
    connect(this, &VrTableView::rowTapped, this, [this](int row) {
        // The tap brings a row number, which is checked against the flow as it is now before it is
        // turned into a sale id.
        if (m_flow && row >= 0 && row < m_flow->shownCount())
            m_flow->select(m_flow->shownSale(row).id);
    });
}

} // namespace verallo
