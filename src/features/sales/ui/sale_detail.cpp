/*
 * Shows one sale in full: title, status, day and time, its lines in a scrolling area, the total
 * and the actions. The constructor builds the fixed widgets once and leaves them blank; setSale
 * stores the sale and fills them, so it can be called again for another sale or a newer state of
 * the same one. Only the lines are made anew, by rebuildLines, and only when something they show
 * has changed. The text methods and rebuildLines read the stored sale, not an argument, so it must
 * be stored before they run.
 */
#include "features/sales/ui/sale_detail.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/plain_label.h"
#include "app/ui/vertical_scroll.h"
#include "core/money/money.h"
#include "features/sales/data/sale_texts.h"
#include "features/sales/ui/sale_parts.h"
#include "features/sales/ui/sale_status_badge.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Fixed because each line is a widget with a layout of its own: a common width is what makes the
// names start at the same x.
constexpr int kQuantityColumn = 44;

// One line of the detail: "2×" in a narrow column, the name (with what was returned under it), the total.
QWidget* detailLine(const SaleItemRow& item) {
    const AppTextTheme text = appTextTheme();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* quantity =
        plainLabel(Money::qty(item.quantity) + QStringLiteral("×"), withSecondaryColor(text.bodySmall));
    quantity->setWordWrap(false);
    quantity->setFixedWidth(kQuantityColumn);
    layout->addWidget(quantity, 0, Qt::AlignTop);
    QString name = item.name;
    // The returned part goes into the name's label as a second line, and the quantity stays the
    // one sold: 3 sold with 1 returned shows "3×" and "devuelto 1".
    if (item.returned > Decimal(0))
        name += QStringLiteral("\ndevuelto ") + Money::qty(item.returned);
    layout->addWidget(plainLabel(name, text.bodyMedium), 1);
    QLabel* total = plainLabel(saleLineTotal(item), withWeight(text.bodyMedium, 600));
    total->setWordWrap(false);
    layout->addWidget(total, 0, Qt::AlignTop);
    return row;
}

} // namespace

SaleDetail::SaleDetail(SaleCallbacks callbacks, QWidget* parent) : QWidget(parent) {
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_title = plainLabel(QString(), withWeight(text.titleMedium, 700));
    m_title->setObjectName(QStringLiteral("detailTitle"));
    m_status = new SaleStatusBadge;
    top->addWidget(m_title, 1);
    top->addWidget(m_status, 0, Qt::AlignVCenter);
    column->addLayout(top);
    m_meta = plainLabel(QString(), withSecondaryColor(text.bodySmall));
    m_meta->setObjectName(QStringLiteral("detailMeta"));
    column->addWidget(m_meta);
    m_offline = plainLabel(QStringLiteral("Hecha sin conexión"), withSecondaryColor(text.bodySmall));
    column->addWidget(m_offline);

    m_lines = new QWidget;
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(0, 8, 4, 8);
    m_linesLayout->setSpacing(8);
    // The holder's stretch takes the spare height, so a short list stays at the top of the scroll
    // area instead of being spread over it.
    auto* linesHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(linesHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(m_lines);
    holderLayout->addStretch(1);
    QScrollArea* lines = verticalScroll(linesHolder);
    makeTransparent(lines);
    // The only stretch in the column: the lines take the spare height and the total and actions
    // stay below them.
    column->addWidget(lines, 1);

    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(plainLabel(QStringLiteral("Total"), text.bodyMedium), 1, Qt::AlignVCenter);
    m_total = plainLabel(QString(), withWeight(text.headlineSmall, 800));
    m_total->setWordWrap(false);
    m_total->setObjectName(QStringLiteral("detailTotal"));
    totalRow->addWidget(m_total);
    column->addLayout(totalRow);
    m_usd = plainLabel(QString(), withSecondaryColor(text.bodySmall));
    m_usd->setObjectName(QStringLiteral("usdLine"));
    m_usd->setAlignment(Qt::AlignRight);
    column->addWidget(m_usd);
    column->addSpacing(4);
    m_actions = new SaleActionBar(std::move(callbacks), 40);
    column->addWidget(m_actions);
}

void SaleDetail::setSale(const SaleRow& sale, bool admin, const std::optional<QString>& sellerName) {
    // Compared before m_sale is overwritten, or nothing would ever differ. Whatever rebuildLines
    // comes to show from the sale must be added here, or the old lines stay.
    const bool rebuild = sale.id != m_sale.id || sale.items != m_sale.items ||
                         sale.deliveryFee != m_sale.deliveryFee || sale.notes != m_sale.notes;
    m_sale = sale;
    m_sellerName = sellerName;
    m_title->setText(titleText());
    m_status->setStatus(saleStatusOf(sale));
    m_meta->setText(metaText());
    m_offline->setVisible(sale.offline);
    // A first sale that equals the empty m_sale in these fields still gets its lines built, as the
    // layout has none yet.
    if (rebuild || m_linesLayout->count() == 0)
        rebuildLines();
    m_total->setText(totalText());
    // Set on each call in both directions: the label is reused, so a standing sale shown after a
    // cancelled one must lose the strike.
    setTextStyle(m_total, struckIf(withWeight(appTextTheme().headlineSmall, 800), !sale.stands()));
    m_usd->setText(saleUsdLine(sale));
    m_actions->setSale(sale, admin);
}

// takeAt hands over the layout item but not its widget, so both are deleted. The widgets go at
// once, not by deleteLater, so lineTexts finds no label of the former sale.
void SaleDetail::rebuildLines() {
    while (QLayoutItem* item = m_linesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const SaleItemRow& item : m_sale.items)
        m_linesLayout->addWidget(detailLine(item));
    if (m_sale.returnedValue().sign() > 0)
        m_linesLayout->addWidget(saleLineRow(kReturnedLabel, saleReturnedText(m_sale)));
    if (m_sale.deliveryFee > Decimal(0))
        m_linesLayout->addWidget(
            saleLineRow(QStringLiteral("Domicilio (se paga aparte)"), Money::cup(m_sale.deliveryFee)));
    // A note of nothing but spaces counts as none.
    const QString note = m_sale.notes.trimmed();
    if (!note.isEmpty())
        m_linesLayout->addWidget(plainLabel(QStringLiteral("Nota: ") + note, appTextTheme().bodySmall));
}

QString SaleDetail::titleText() const {
    return saleTitle(m_sale);
}

// Joins the parts that exist: without a seller, or with an empty name, only the day and the time
// remain, with no separator left hanging.
QString SaleDetail::metaText() const {
    QStringList parts{saleDayLabel(m_sale.soldAt), saleTime(m_sale.soldAt)};
    if (m_sellerName && !m_sellerName->isEmpty())
        parts << *m_sellerName;
    return parts.join(QStringLiteral(" · "));
}

QString SaleDetail::totalText() const {
    return saleTotalText(m_sale);
}

// Reads the labels as they stand, at any depth under m_lines: an item gives three texts, its
// quantity, name and total. The title, the total and the other fixed labels lie outside m_lines
// and are not included.
QStringList SaleDetail::lineTexts() const {
    QStringList texts;
    for (QLabel* label : m_lines->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace verallo
