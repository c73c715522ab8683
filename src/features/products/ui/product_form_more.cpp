/*
 * Builds the folding card of further options and ties its controls to the flow in both directions.
 * A switch or a click on the header reports to the flow, and refresh() copies the flow's state
 * back into the switches, the suffix and the fold. refreshOnLoad() adds the price tiers and the
 * discount later, once; a refresh() has to follow it, since only that sets whether the discount is
 * visible.
 */
#include "features/products/ui/product_form_more.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/accordion_section.h"
#include "app/ui/animated_size.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/key_card.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"
#include "features/products/ui/form_field_box.h"
#include "features/products/ui/product_discount_section.h"
#include "features/products/ui/product_form_flow.h"
#include "features/products/ui/product_price_tiers_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kOptions{0xe429};

} // namespace

// Both `flow` and `fields` are kept without a copy and have to outlive this object. Making the
// boxes through `fields` registers them there, which is how refresh() finds the pack size box.
ProductFormMore::ProductFormMore(ProductFormFlow* flow, product_form::Fields& fields)
    : m_flow(flow), m_fields(fields) {
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The click only flips the flag in the flow; the body and the chevron move in the next
    // refresh().
    m_header = new FoldHeader(0, [flow] { flow->setMoreOpen(!flow->isMoreOpen()); });
    m_header->setObjectName(QStringLiteral("moreOptions"));
    m_header->setAccessibleLabel(QStringLiteral("Más opciones"));
    m_header->setMinimumHeight(60);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    auto* icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    icon->setText(kOptions.text());
    setTextStyle(icon, VrIcons::font(24), AppColors::accent());
    row->addWidget(icon);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextBlock(QStringLiteral("Más opciones"), withWeight(text.titleMedium, 600)));
    words->addWidget(new TextBlock(flow->moreOptionsSubtitle(), withSecondaryColor(text.bodySmall)));
    row->addLayout(words, 1);
    m_chevron = new Chevron(20);
    row->addWidget(m_chevron);
    stack->addWidget(m_header);

    auto* options = new QWidget;
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);
    if (!flow->isEditing()) {
        FormFieldBox* description =
            fields.make(FormField::Description, QStringLiteral("Descripción (opcional)"),
                        QStringLiteral("Ej.: Lata de 330 ml, fría"), false);
        column->addWidget(description);
    }
    FormFieldBox* pack = fields.make(FormField::PackSize, QStringLiteral("Contenido por paquete (opcional)"),
                                     QStringLiteral("Ej.: 5"), true);
    pack->setNote(QStringLiteral("Cuánto trae cada paquete, en la unidad elegida."));
    column->addWidget(pack);
    m_fraction = product_form::switchRow(column, QStringLiteral("Fraccionable"),
                                         QStringLiteral("Permite vender partes, por ejemplo media libra"));
    // refresh() calls setChecked() with the flow's own value, and a check box emits toggled only
    // when its state changes, so the round trip ends there.
    connect(m_fraction, &QCheckBox::toggled, this, [flow](bool on) { flow->setAllowsFraction(on); });
    FormFieldBox* minStock =
        fields.make(FormField::MinStock, QStringLiteral("Stock mínimo"), QStringLiteral("Ej.: 5"), true);
    minStock->setNote(QStringLiteral("Si te queda esta cantidad o menos, te avisamos «quedan pocos»."));
    column->addWidget(minStock);
    m_catalog = product_form::switchRow(column, QStringLiteral("Mostrar en el catálogo"),
                                        QStringLiteral("Los clientes lo ven en el enlace del catálogo"));
    connect(m_catalog, &QCheckBox::toggled, this, [flow](bool on) { flow->setShowInCatalog(on); });
    if (flow->isEditing()) {
        // The tiers and the discount sections come once the product's price is known (refreshOnLoad), here.
        m_discountSlot = new QWidget;
        auto* slot = new QVBoxLayout(m_discountSlot);
        slot->setContentsMargins(0, 0, 0, 0);
        slot->setSpacing(10);
        // Added before "Activo" although still empty: the slot holds the place, so sections made
        // later do not land at the foot of the column.
        column->addWidget(m_discountSlot);
        m_active =
            product_form::switchRow(column, QStringLiteral("Activo"),
                                    QStringLiteral("Desactivar en lugar de borrar: conserva el historial de "
                                                   "ventas"));
        connect(m_active, &QCheckBox::toggled, this, [flow](bool on) { flow->setActive(on); });
    }
    m_body = new AnimatedSize(options, AccordionSection::kFoldMs);
    stack->addWidget(m_body);

    m_card = new KeyCard(content, nullptr, QMargins(), QMargins(), QString(), KeyCardKind::List);
    // The card now owns this object and deletes it along with itself.
    setParent(m_card);
}

// Can be called on every change: a new product, one not loaded yet and a repeated call all return
// at once. The stored price is read here once, as 0 when the product is not in the list, and this
// class passes on no later price.
void ProductFormMore::refreshOnLoad() {
    if (!m_flow->isEditing() || !m_flow->isLoaded() || m_tiersBuilt)
        return;
    m_tiersBuilt = true;
    m_tiers = new ProductPriceTiersSection(m_flow->container(), *m_flow->productId(), m_flow->storedPrice());
    m_tiers->setObjectName(QStringLiteral("tiers"));
    m_discount = new ProductDiscountSection(m_flow->container(), *m_flow->productId(), m_flow->storedPrice());
    m_discountSlot->layout()->addWidget(m_tiers);
    m_discountSlot->layout()->addWidget(m_discount);
    // Made once the product is loaded, the sections' controls would otherwise come last to Tab.
    QList<QWidget*> controls;
    // Follows the focus chain from each section through its descendants. isAncestorOf() is false
    // for the section itself and for a widget outside it, so the walk ends even when the section
    // has no children. The flag test keeps StrongFocus (0xb & 0x1 is 1) and drops ClickFocus (0x2
    // & 0x1 is 0).
    for (QWidget* section : {static_cast<QWidget*>(m_tiers), static_cast<QWidget*>(m_discount)})
        for (QWidget* w = section->nextInFocusChain(); section->isAncestorOf(w); w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                controls << w;
    chainAfter(m_catalog, controls);
}

void ProductFormMore::refresh() {
    const ProductFormFlow& flow = *m_flow;
    m_fields.at(FormField::PackSize)->setSuffix(flow.packSuffix());
    m_fraction->setChecked(flow.allowsFraction());
    m_catalog->setChecked(flow.showsInCatalog());
    m_catalog->setEnabled(flow.isEditing());
    if (m_active)
        m_active->setChecked(flow.isActive());
    // Null for a new product and until refreshOnLoad() has run. The tiers, unlike the discount, do
    // not depend on the catalogue switch.
    if (m_discount)
        m_discount->setVisible(flow.showsInCatalog());

    m_header->setExpanded(flow.isMoreOpen());
    m_chevron->setUp(flow.isMoreOpen());
    // Entered only when the fold differs from the flow, so a refresh for another reason does not
    // start it again. When motionDur() gives 0, the second argument is false.
    if (m_body->isOpen() != flow.isMoreOpen()) {
        m_body->setDuration(motionDur(AccordionSection::kFoldMs));
        m_body->setOpen(flow.isMoreOpen(), motionDur(AccordionSection::kFoldMs) > 0);
    }
}

} // namespace verallo
