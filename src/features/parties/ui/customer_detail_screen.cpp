/*
 * Draws one customer from what the flow holds. The flow's changed signal runs refresh, which
 * updates the summary, the phone and the reminder and lets rebuildSales replace the two sale
 * sections when their sales differ. Actions run the other way: collecting or removing asks first
 * and then calls the flow. Those steps are awaited, so the page can be gone when one of them
 * resumes.
 */
#include "features/parties/ui/customer_detail_screen.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "features/parties/ui/customer_editor.h"
#include "features/parties/ui/customer_icons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

// One sale of the page: the amount, the day and number, and for a sale to collect its "Cobrar" button.
QWidget* saleRow(const CustomerSale& sale, KeyButton* collect) {
    const AppTextTheme text = appTextTheme();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 12, 10);
    layout->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    const QString amount = Money::amount(sale.total) + QLatin1Char(' ') + Money::baseCurrencyLabel();
    // The button doubles as the switch between the two kinds of row: with one the amount is bold,
    // without one it is plain history.
    words->addWidget(new TextBlock(amount, collect ? withWeight(text.bodyLarge, 700) : text.bodyLarge, 1));
    TextStyle small = text.bodySmall;
    small.color = AppColors::secondaryLabel();
    words->addWidget(new TextBlock(customerSaleSubtitle(sale), small, 1));
    layout->addLayout(words, 1);
    // Adding it to the layout makes the row its parent, so the button is deleted along with the
    // row.
    if (collect)
        layout->addWidget(collect, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

CustomerDetailScreen::CustomerDetailScreen(ProviderContainer& container, QString customerId,
                                           std::function<void()> close, QWidget* parent)
    : PartyPage(container,
                {.objectName = QStringLiteral("customerDetailScreen"),
                 .titleName = QStringLiteral("customerName"),
                 .removing = QStringLiteral("removing a customer"),
                 .historyErrorName = QStringLiteral("salesError")},
                std::move(close), parent),
      m_flow(new CustomerDetailFlow(container, std::move(customerId), this)) {
    // Has to come before refresh, which uses m_remind without a null check. It runs here because
    // virtual calls reach this class's addActions only after the base constructor has finished.
    build();
    TextStyle danger = withWeight(appTextTheme().bodyMedium, 700);
    danger.color = AppColors::danger();
    // Starts without text; refresh fills it and shows it only for a customer over the limit.
    m_overLimit = new TextBlock(QString(), danger);
    insertSummaryLine(1, m_overLimit);
    connect(m_flow, &CustomerDetailFlow::changed, this, [this] { refresh(); });
    // The signal tells only of later changes, so the present state is drawn once by hand.
    refresh();
}

void CustomerDetailScreen::addActions(QVBoxLayout* column) {
    m_remind = new KeyButton({.label = QStringLiteral("Recordar por WhatsApp"),
                              .onPressed = [this] { remind(); },
                              .icon = customer_icons::chat,
                              .variant = KeyVariant::Secondary,
                              .expand = true});
    m_remind->setObjectName(QStringLiteral("remind"));
    column->addWidget(m_remind);
}

void CustomerDetailScreen::remind() {
    // The button is hidden in this case, but the method is public and can be called without it.
    if (!m_flow->canRemind())
        return;
    // Taken once, so the shared text and the WhatsApp link carry the same words.
    const QString text = m_flow->reminderText();
    openTextShare(this, m_flow->container(),
                  TextShare{QStringLiteral("Recordar por WhatsApp"), text, QStringLiteral("recordatorio.txt"),
                            whatsAppLink(text, m_flow->phone()), QStringLiteral("Abrir en WhatsApp")});
}

void CustomerDetailScreen::edit() {
    // Does nothing while there is no customer. The editor takes its customer by value, so it works
    // on a copy that later changes in the flow do not reach.
    if (const std::optional<Customer>& customer = m_flow->customer())
        openCustomerEditor(this, m_flow->container(), *customer);
}

QCoro::Task<> CustomerDetailScreen::collect(CustomerSale sale) {
    // The page can be closed while the question or the collection is awaited. The guard then turns
    // null, so it is tested after each co_await before the page is touched again.
    QPointer<CustomerDetailScreen> self(this);
    const QString amount = Money::cup(sale.total);
    const bool yes = co_await confirm(
        this, ConfirmSpec{QStringLiteral("¿Cobrar ") + amount + QLatin1Char('?'),
                          QStringLiteral("La venta pasa a cobrada y el dinero entra en tu caja de hoy."),
                          QStringLiteral("Todavía no"), QStringLiteral("Sí, cobrar")});
    if (!yes || !self)
        co_return;
    const CollectOutcome outcome = co_await self->m_flow->collect(sale);
    // A skipped collection ends without a word; the other outcomes show their message, with the
    // last argument true only for a failure.
    if (!self || outcome.kind == CollectOutcome::Kind::Skipped)
        co_return;
    showMessage(self, outcome.message, outcome.kind == CollectOutcome::Kind::Failed);
}

QCoro::Task<> CustomerDetailScreen::removeCustomer() {
    // This function is no coroutine: it returns the task of removeAfterAsking and is over before
    // that ends. The lambda therefore copies the flow pointer and refers to no local.
    CustomerDetailFlow* flow = m_flow;
    return removeAfterAsking(ConfirmSpec{QStringLiteral("¿Quitar este cliente?"),
                                         QStringLiteral("Desaparece de la libreta. Sus ventas se conservan."),
                                         QStringLiteral("Cancelar"), QStringLiteral("Quitar"), true},
                             [flow] { return flow->remove(); });
}

void CustomerDetailScreen::refresh() {
    const std::optional<Customer>& customer = m_flow->customer();
    // The early return also protects the lines below, which read customer->notes() and so need a
    // customer. The second argument is true only for an administrator with a customer loaded.
    if (!showPerson(customer ? std::optional(customer->name()) : std::nullopt,
                    m_flow->isAdmin() && customer.has_value()))
        return;

    const std::optional<QString> overLimit = m_flow->overLimitText();
    m_overLimit->setVisible(overLimit.has_value());
    m_overLimit->setText(overLimit.value_or(QString()));
    showSummary(m_flow->tone(), m_flow->owedText(), m_flow->boughtText(), m_flow->lastPurchaseText(),
                customer->notes());
    showPhone();
    m_remind->setVisible(m_flow->canRemind());

    // The sales are touched only when showHistory answers true for their state; otherwise the
    // sections stay as they were last built.
    if (showHistory(m_flow->salesState()))
        rebuildSales();
}

void CustomerDetailScreen::rebuildSales() {
    // Both remembered lists start as none, which equals no list, not even an empty one, so the
    // first call always builds. After that, a change that leaves the sales alone returns here and
    // keeps the rows and buttons in place.
    if (m_shownPending == m_flow->pending() && m_shownCollected == m_flow->collected())
        return;
    m_shownPending = m_flow->pending();
    m_shownCollected = m_flow->collected();
    // On the first pass both pointers are null, and deleting null does nothing.
    for (GroupedSection* section : {m_pendingSection, m_historySection})
        delete section;
    // Reset by hand because it is made again only if there are sales to collect; m_historySection
    // gets a new value on every pass. The button list holds bare pointers to the old rows'
    // buttons, so it is emptied too.
    m_pendingSection = nullptr;
    m_collectButtons.clear();
    QLayout* layout = historyBox()->layout();
    if (!m_flow->pending().isEmpty()) {
        QList<QWidget*> rows;
        for (const CustomerSale& sale : m_flow->pending()) {
            // Each button keeps its own guard and its own copy of the sale, so a press does not
            // depend on the list being looped over. The callback cannot await, hence
            // fireAndForget.
            QPointer<CustomerDetailScreen> self(this);
            auto* button = new KeyButton({.label = QStringLiteral("Cobrar"),
                                          .onPressed =
                                              [self, sale] {
                                                  if (self)
                                                      fireAndForget(self->collect(sale), lcApp(),
                                                                    QStringLiteral("collecting a sale"));
                                              },
                                          .compact = true});
            button->setObjectName(QStringLiteral("collect"));
            button->setMinimumSize(96, 40);
            m_collectButtons << button;
            rows << saleRow(sale, button);
        }
        m_pendingSection = new GroupedSection(rows, false, QStringLiteral("Por cobrar"));
        m_pendingSection->setObjectName(QStringLiteral("pendingSection"));
        layout->addWidget(m_pendingSection);
    }
    QList<QWidget*> history;
    // A line of text stands in for the rows, so the history section is there even before the first
    // collected sale.
    if (m_flow->collected().isEmpty())
        history << emptyHistoryRow(QStringLiteral("Sin compras cobradas todavía."));
    for (const CustomerSale& sale : m_flow->collected())
        history << saleRow(sale, nullptr);
    m_historySection = new GroupedSection(history, false, QStringLiteral("Historial de compras"));
    m_historySection->setObjectName(QStringLiteral("historySection"));
    layout->addWidget(m_historySection);
}

QWidget* makeCustomerDetailScreen(ProviderContainer& container, const QString& customerId) {
    return new CustomerDetailScreen(container, customerId);
}

} // namespace verallo
