/*
 * Keeps one supplier's page in step with its SupplierDetailFlow: the flow's changed signal runs
 * refresh(), which reads the flow again and hands the name, summary, phone and purchases to the
 * PartyPage base. The page stores no supplier of its own, only the purchase list it last drew, so
 * that unchanged purchases are not rebuilt. Editing, paying and ordering open dialogs over this
 * page, and removal goes through a question first. build() has to run before the first refresh(),
 * which works on the widgets.
 */
#include "features/parties/ui/supplier_detail_screen.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/parties/ui/supplier_editor.h"
#include "features/parties/ui/supplier_icons.h"
#include "features/parties/ui/supplier_order_dialog.h"
#include "features/parties/ui/supplier_payment_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

// One purchase: its total, the day and what was bought, and while not paid in full what was paid.
QWidget* purchaseRow(const SupplierPurchase& purchase) {
    const AppTextTheme text = appTextTheme();
    const PurchaseRowTexts texts = purchaseRowTexts(purchase);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextBlock(texts.title, withWeight(text.bodyLarge, 700), 1));
    TextStyle small = text.bodySmall;
    small.color = AppColors::secondaryLabel();
    words->addWidget(new TextBlock(texts.subtitle, small, 2));
    // The words take all spare width; the paid text keeps its own width at the right edge.
    layout->addLayout(words, 1);
    if (texts.paid) {
        TextStyle paid = text.bodySmall;
        paid.color = AppColors::warning();
        auto* paidText = new TextBlock(*texts.paid, paid, 1, Qt::AlignRight);
        paidText->setObjectName(QStringLiteral("paid"));
        layout->addWidget(paidText, 0, Qt::AlignVCenter);
    }
    // Read out as one phrase, "title, subtitle, paid"; without a paid text it ends after the
    // subtitle, with no trailing comma.
    row->setAccessibleName(texts.title + QStringLiteral(", ") + texts.subtitle +
                           (texts.paid ? QStringLiteral(", ") + *texts.paid : QString()));
    return row;
}

} // namespace

SupplierDetailScreen::SupplierDetailScreen(ProviderContainer& container, QString supplierId,
                                           std::function<void()> close, QWidget* parent)
    : PartyPage(container,
                {.objectName = QStringLiteral("supplierDetailScreen"),
                 .titleName = QStringLiteral("supplierName"),
                 .removing = QStringLiteral("removing a supplier"),
                 .historyErrorName = QStringLiteral("purchasesError"),
                 .historyLoaderMargins = QMargins(32, 32, 32, 32)},
                std::move(close), parent),
      m_flow(new SupplierDetailFlow(container, std::move(supplierId), this)) {
    // Called here and not in the base constructor: there, virtual calls would not yet reach the
    // overrides of this class, and m_flow would not exist.
    build();
    connect(m_flow, &SupplierDetailFlow::changed, this, [this] { refresh(); });
    // The signal tells only of later changes, so what the flow holds already is drawn by hand
    // once.
    refresh();
}

void SupplierDetailScreen::addActions(QVBoxLayout* column) {
    m_pay = new KeyButton({.label = QStringLiteral("Registrar pago"),
                           .onPressed = [this] { pay(); },
                           .icon = supplier_icons::payments,
                           .expand = true});
    m_pay->setObjectName(QStringLiteral("pay"));
    column->addWidget(m_pay);
    // Unlike m_pay, this button is not hidden by refresh() from users who are not administrators.
    m_order = new KeyButton(
        {.label = QStringLiteral("Pedirle por WhatsApp"),
         .onPressed =
             [this] { fireAndForget(order(), lcApp(), QStringLiteral("preparing a supplier order")); },
         .icon = supplier_icons::chat,
         .variant = KeyVariant::Secondary,
         .expand = true});
    m_order->setObjectName(QStringLiteral("order"));
    column->addWidget(m_order);
}

// Does nothing until the supplier is loaded. The editor receives a copy, so a reload of the page
// while it is open does not change what is being edited.
void SupplierDetailScreen::edit() {
    if (m_flow->isAdmin() && m_flow->supplier())
        openSupplierEditor(this, m_flow->container(), *m_flow->supplier());
}

// The amount owed is taken at the moment of opening; the dialog does not follow later changes of
// the flow.
void SupplierDetailScreen::pay() {
    if (m_flow->isAdmin() && m_flow->supplier())
        openSupplierPayment(this, m_flow->container(), m_flow->supplierId(), m_flow->supplier()->owed());
}

QCoro::Task<> SupplierDetailScreen::order() {
    if (m_ordering)
        co_return;
    // The page can be destroyed while the text is being prepared, so after the wait it is checked
    // through this pointer before any member is touched.
    QPointer<SupplierDetailScreen> self(this);
    // Set before the first wait: a second press meanwhile returns at the top instead of opening a
    // second dialog.
    m_ordering = true;
    m_order->setLoading(true);
    const QString message = co_await m_flow->orderText();
    if (!self)
        co_return;
    m_ordering = false;
    m_order->setLoading(false);
    openSupplierOrder(this, m_flow->container(), message);
}

QCoro::Task<> SupplierDetailScreen::removeSupplier() {
    // Checked before asking, so a user who may not remove the supplier never sees the question.
    if (!m_flow->isAdmin())
        co_return;
    SupplierDetailFlow* flow = m_flow;
    co_await removeAfterAsking(
        ConfirmSpec{QStringLiteral("¿Quitar este proveedor?"),
                    QStringLiteral("Desaparece de la lista. Sus compras y pagos se conservan."),
                    QStringLiteral("Cancelar"), QStringLiteral("Quitar"), true},
        [flow] { return flow->remove(); });
}

void SupplierDetailScreen::refresh() {
    const std::optional<Supplier>& supplier = m_flow->supplier();
    const bool admin = m_flow->isAdmin() && supplier.has_value();
    // showPerson() must return false when it is given no name, because the lines below read the
    // supplier without another check.
    if (!showPerson(supplier ? std::optional(supplier->name()) : std::nullopt, admin))
        return;

    showSummary(supplier->isOwed() ? PartyTone::Owing : PartyTone::Settled, m_flow->owedText(),
                m_flow->boughtText(), m_flow->lastPurchaseText(), supplier->notes());
    showPhone();
    m_pay->setVisible(admin);
    // The rows are touched only when showHistory() says so; otherwise the section built before
    // stays as it is.
    if (showHistory(m_flow->purchasesState()))
        rebuildPurchases();
}

void SupplierDetailScreen::rebuildPurchases() {
    // m_shownPurchases holds nothing before the first build, which differs from an empty list. A
    // supplier without purchases therefore still gets its "Sin compras" row once, and the next
    // refresh, comparing empty with empty, stops here.
    if (m_shownPurchases == m_flow->purchases())
        return;
    m_shownPurchases = m_flow->purchases();
    // Deleting the section also takes it and its rows out of the layout, so the new one does not
    // appear below the old. On the first build the pointer is null and this does nothing.
    delete m_purchasesSection;
    QList<QWidget*> rows;
    if (m_flow->purchases().isEmpty())
        rows << emptyHistoryRow(
            QStringLiteral("Sin compras todavía. Elige este proveedor al recibir mercancía."));
    for (const SupplierPurchase& purchase : m_flow->purchases())
        rows << purchaseRow(purchase);
    m_purchasesSection = new GroupedSection(rows, false, QStringLiteral("Compras recientes"));
    m_purchasesSection->setObjectName(QStringLiteral("purchasesSection"));
    historyBox()->layout()->addWidget(m_purchasesSection);
}

// The screen comes back without a parent: whoever calls this takes it over.
QWidget* makeSupplierDetailScreen(ProviderContainer& container, const QString& supplierId) {
    return new SupplierDetailScreen(container, supplierId);
}

} // namespace verallo
