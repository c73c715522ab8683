#include "features/products/ui/product_table.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/vr_page.h"
#include "core/money/money.h"
#include "features/products/ui/product_icons.h"
#include "features/products/ui/product_list_model.h"
#include "features/products/ui/product_row_actions.h"
#include "features/products/ui/product_row_texts.h"
#include "features/products/ui/product_thumb.h"
#include "features/products/ui/products_list_flow.h"

#include <QPainter>

namespace verallo {

namespace {

constexpr qreal kThumbRadius = 9;

class ProductTableDelegate : public VrTableDelegate {
public:
    ProductTableDelegate(ProductTable* view, ProductsListFlow* flow, ThumbFades* fades)
        : VrTableDelegate(ProductTable::columns(), 52, view), m_view(view), m_flow(flow), m_fades(fades) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        VrTableDelegate::paint(painter, option, index);
        if (m_view->rowActions() && m_view->rowActions()->showsKeyboardFocus() &&
            m_view->currentIndex() == index) {
            painter->save();
            painter->setPen(QPen(AppColors::accent(), 2));
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -2));
            painter->restore();
        }
    }

protected:
    void paintCell(QPainter* painter, int column, const QRectF& content, const QStyleOptionViewItem&,
                   const QModelIndex& index) const override {
        if (!m_flow || index.row() >= m_flow->visibleCount())
            return;
        const Product& product = m_flow->visibleProduct(index.row());
        const bool active = product.row().isActive;
        const AppTextTheme text = appTextTheme();
        const QColor strong = active ? AppColors::label() : AppColors::secondaryLabel();
        painter->setRenderHint(QPainter::Antialiasing);
        switch (column) {
        case 0: {
            const QRectF thumb(content.left(), content.center().y() - ProductTable::kThumbSide / 2.0,
                               ProductTable::kThumbSide, ProductTable::kThumbSide);
            qreal photoOpacity = 1;
            const QImage photo = m_fades->photo(product.row().imageUrl.value_or(QString()),
                                                ProductTable::kThumbSide, &photoOpacity);
            painter->save();
            if (!active)
                painter->setOpacity(0.5);
            paintProductThumb(*painter, thumb, kThumbRadius, product.name(), photo, photoOpacity);
            painter->restore();
            const QRectF label(thumb.right() + 12, content.top(), content.right() - thumb.right() - 12,
                               content.height());
            const QString sku = product.row().sku.value_or(QString());
            paintTwoLines(*painter, label, Qt::AlignLeft, product.name(),
                          withWeight(text.bodyMedium, 600).font, strong, sku, text.bodySmall.font);
            break;
        }
        case 1: {
            painter->setFont(text.bodySmall.font);
            painter->setPen(AppColors::secondaryLabel());
            const QString name = m_flow->categoryName(product.row().categoryId).value_or(QStringLiteral("—"));
            painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
                              elidedText(painter->fontMetrics(), name, int(content.width())));
            break;
        }
        case 2:
            paintTwoLines(*painter, content, Qt::AlignRight, Money::cup(product.row().priceCup),
                          withWeight(text.bodyMedium, 700).font, strong,
                          m_flow->foreignPriceLabel(product.id()).value_or(QString()), text.bodySmall.font);
            break;
        case 3:
            painter->setFont(text.bodyMedium.font);
            painter->setPen(strong);
            painter->drawText(
                content, Qt::AlignRight | Qt::AlignVCenter,
                elidedText(painter->fontMetrics(), stockQuantityText(product), int(content.width())));
            break;
        case 4: {
            const ProductStatus status = productStatus(product);
            const QSize wanted = VrBadge::sizeFor(status.label, status.icon);
            const QRectF badge(content.left(), content.center().y() - wanted.height() / 2.0,
                               std::min<qreal>(wanted.width(), content.width()), wanted.height());
            VrBadge::paint(*painter, badge, status.label, status.color(), status.icon);
            break;
        }
        default:
            break;
        }
    }

    void paintTrailing(QPainter* painter, const QRectF& area, const QStyleOptionViewItem&,
                       const QModelIndex&) const override {
        painter->setFont(VrIcons::font(20));
        painter->setPen(AppColors::secondaryLabel());
        painter->drawText(area, Qt::AlignCenter, product_icons::more.text());
    }

private:
    // A main line and, when `second` is not empty, a small secondary line under it; the pair centred.
    static void paintTwoLines(QPainter& painter, const QRectF& box, Qt::Alignment align, const QString& first,
                              const QFont& firstFont, const QColor& firstColor, const QString& second,
                              const QFont& secondFont) {
        const QFontMetricsF top(firstFont);
        const QFontMetricsF bottom(secondFont);
        const qreal height = top.height() + (second.isEmpty() ? 0 : bottom.height());
        qreal y = box.top() + (box.height() - height) / 2;
        painter.setFont(firstFont);
        painter.setPen(firstColor);
        painter.drawText(QRectF(box.left(), y, box.width(), top.height()), align | Qt::AlignVCenter,
                         elidedText(top, first, box.width()));
        if (second.isEmpty())
            return;
        y += top.height();
        painter.setFont(secondFont);
        painter.setPen(AppColors::secondaryLabel());
        painter.drawText(QRectF(box.left(), y, box.width(), bottom.height()), align | Qt::AlignVCenter,
                         elidedText(bottom, second, box.width()));
    }

    ProductTable* m_view;
    QPointer<ProductsListFlow> m_flow;
    ThumbFades* m_fades;
};

} // namespace

const std::vector<VrCol>& ProductTable::columns() {
    static const std::vector<VrCol> columns{
        {QStringLiteral("Producto"), 5, std::nullopt},
        {QStringLiteral("Categoría"), 3, std::nullopt},
        {QStringLiteral("Precio"), 1, 120, true},
        {QStringLiteral("Existencias"), 1, 120, true},
        {QStringLiteral("Estado"), 1, 140},
    };
    return columns;
}

ProductTable::ProductTable(ProductsListFlow* flow, ProductListModel* model,
                           std::shared_ptr<ProductImageCache> cache, QWidget* parent)
    : VrTableView(columns(), parent), m_flow(flow) {
    setObjectName(QStringLiteral("productTable"));
    setAccessibleName(QStringLiteral("Productos"));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* fades = new ThumbFades(viewport(), std::move(cache));
    QAbstractItemDelegate* stock = itemDelegate();
    setItemDelegate(new ProductTableDelegate(this, flow, fades));
    delete stock;
    setModel(model);
    m_actions =
        new ProductRowActions(this, flow, [this](const QModelIndex& index) { return actionsRect(index); });
    refreshRole();
}

qreal ProductTable::trailingWidth() const {
    return m_flow && m_flow->isAdmin() ? kActionsWidth : 0;
}

void ProductTable::setHeader(VrTableHeader* header) {
    m_header = header;
    refreshRole();
}

void ProductTable::refreshRole() {
    static_cast<VrTableDelegate*>(itemDelegate())->setTrailingWidth(trailingWidth());
    if (m_header)
        m_header->setTrailingWidth(trailingWidth());
    viewport()->update();
}

QRect ProductTable::actionsRect(const QModelIndex& index) const {
    if (!index.isValid() || trailingWidth() <= 0)
        return {};
    return static_cast<VrTableDelegate*>(itemDelegate())->trailingRect(visualRect(index)).toAlignedRect();
}

void ProductTable::focusInEvent(QFocusEvent* event) {
    VrTableView::focusInEvent(event);
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
}

} // namespace verallo
