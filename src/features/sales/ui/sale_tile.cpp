/*
 * Builds a folding card for one sale, with a header that can be clicked and a body that opens
 * under it. The widgets are made once, and setSale() refills them, so a tile can take a new state
 * of its sale without being replaced. Only the item rows are thrown away and made again. The
 * header texts are computed from the stored sale, administrator flag and seller name, which must
 * therefore be stored before any label is filled. Opening and closing is separate state that
 * setSale() leaves alone.
 */
#include "features/sales/ui/sale_tile.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/animated_size.h"
#include "app/ui/fold_header.h"
#include "app/ui/plain_label.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "features/sales/data/sale_texts.h"
#include "features/sales/ui/sale_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

SaleTile::SaleTile(SaleCallbacks callbacks, QWidget* parent) : QWidget(parent) {
    const AppTextTheme text = appTextTheme();
    // A click on the header flips the present state through setOpen(), with its default of an
    // animated change.
    m_header = new FoldHeader(14, [this] { setOpen(!m_open); });
    auto* headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(14, 12, 10, 12);
    headerColumn->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_title = plainLabel(QString(), withWeight(text.titleMedium, 600));
    m_title->setWordWrap(false);
    m_total = plainLabel(QString(), withWeight(text.titleMedium, 800));
    m_total->setWordWrap(false);
    m_chevron = new Chevron(20);
    top->addWidget(m_title, 1);
    top->addWidget(m_total);
    top->addWidget(m_chevron);
    headerColumn->addLayout(top);
    m_subtitle = plainLabel(QString(), withSecondaryColor(text.bodySmall));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    headerColumn->addWidget(m_subtitle);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 0, 14, 14);
    column->setSpacing(8);
    m_lines = new QWidget;
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(6);
    column->addWidget(m_lines);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    m_usd = plainLabel(QString(), withSecondaryColor(text.bodySmall));
    m_usd->setObjectName(QStringLiteral("usdLine"));
    column->addWidget(m_usd);
    m_note = plainLabel(QString(), text.bodySmall);
    m_note->setObjectName(QStringLiteral("note"));
    column->addWidget(m_note);
    m_actions = new SaleActionBar(std::move(callbacks), 48);
    column->addSpacing(4);
    column->addWidget(m_actions);
    m_body = new AnimatedSize(body, kFoldMs);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_body);
    // Comes last, since it reaches into the header, the chevron and the body, which must all
    // exist. Without animation the tile starts closed instead of folding up in view.
    setOpen(false, false);
}

void SaleTile::setSale(const SaleRow& sale, bool admin, const std::optional<QString>& sellerName) {
    // Compared before m_sale is overwritten; afterwards the old items are no longer there to
    // compare.
    const bool linesChanged = sale.items != m_sale.items;
    m_sale = sale;
    m_admin = admin;
    m_sellerName = sellerName;
    const AppTextTheme text = appTextTheme();
    m_title->setText(titleText());
    m_total->setText(totalText());
    // Both styles are set on each call, not only for a cancelled sale, so that the line through
    // the text also goes away if the sale stands again.
    setTextStyle(m_title, struckIf(withWeight(text.titleMedium, 600), !sale.stands()));
    setTextStyle(m_total, struckIf(withWeight(text.titleMedium, 800), !sale.stands()));
    m_subtitle->setText(subtitleText());
    m_header->setAccessibleLabel(titleText() + QStringLiteral(", ") + totalText() + QStringLiteral(", ") +
                                 subtitleText());
    // The empty layout counts as well: a first sale without items equals the default m_sale, yet
    // may still have a delivery fee to show.
    if (linesChanged || m_linesLayout->count() == 0)
        rebuildLines();
    m_usd->setText(saleUsdLine(sale));
    m_note->setText(QStringLiteral("Nota: ") + sale.notes);
    m_note->setVisible(!sale.notes.isEmpty());
    m_actions->setSale(sale, admin);
    // Comes after the texts, the rows and the note's visibility, all of which can change the
    // body's height. The new height is taken without animation.
    m_body->refresh(false);
}

// Empties the layout and fills it from m_sale: the items first, then the returned value and the
// delivery fee, each only when above zero.
void SaleTile::rebuildLines() {
    while (QLayoutItem* item = m_linesLayout->takeAt(0)) {
        // takeAt() hands the item to the caller, and deleting the item does not delete its widget,
        // so both are deleted, the widget first. Deleting at once, not later, also keeps old
        // labels out of detailTexts().
        delete item->widget();
        delete item;
    }
    for (const SaleItemRow& item : m_sale.items)
        m_linesLayout->addWidget(saleLineRow(saleLineText(item), saleLineTotal(item)));
    if (m_sale.returnedValue().sign() > 0)
        m_linesLayout->addWidget(saleLineRow(kReturnedLabel, saleReturnedText(m_sale)));
    if (m_sale.deliveryFee > Decimal(0))
        m_linesLayout->addWidget(saleLineRow(QStringLiteral("Domicilio (se paga aparte, no suma al total)"),
                                             Money::cup(m_sale.deliveryFee)));
}

// The one place that changes the open state, so that the flag, the header, the chevron and the
// body cannot drift apart.
void SaleTile::setOpen(bool open, bool animate) {
    m_open = open;
    m_header->setExpanded(open);
    m_chevron->setUp(open);
    m_body->setOpen(open, animate);
}

QString SaleTile::titleText() const {
    return QStringLiteral("N.º ") + m_sale.numberText();
}

QString SaleTile::totalText() const {
    return saleTotalText(m_sale);
}

// Time and payment method are always there; the rest is added in a fixed order. An administrator
// looking at an unpaid sale made offline reads time, method, seller, "pendiente de cobro" and
// "hecha sin conexión". A sale both cancelled and undone shows only "ANULADA".
QString SaleTile::subtitleText() const {
    QStringList parts{saleTime(m_sale.soldAt), methodLabel(m_sale.paymentMethod)};
    if (m_admin && m_sellerName && !m_sellerName->isEmpty())
        parts << *m_sellerName;
    if (m_sale.paymentPending)
        parts << QStringLiteral("pendiente de cobro");
    if (m_sale.cancelled)
        parts << QStringLiteral("ANULADA");
    else if (m_sale.undone)
        parts << QStringLiteral("DESHECHA");
    if (m_sale.offline)
        parts << QStringLiteral("hecha sin conexión");
    return parts.join(QStringLiteral(" · "));
}

QStringList SaleTile::detailTexts() const {
    QStringList texts;
    // The search goes through the rows in the order they were added and gives each one's text
    // before its amount.
    for (QLabel* label : m_lines->findChildren<QLabel*>())
        texts << label->text();
    texts << m_usd->text();
    // isHidden() tells whether the note itself was hidden, so the answer is the same in a closed
    // tile, where nothing in the body is visible.
    if (!m_note->isHidden())
        texts << m_note->text();
    return texts;
}

} // namespace verallo
