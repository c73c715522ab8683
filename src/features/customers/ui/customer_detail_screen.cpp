/*
 * Shows one customer's page and keeps it in step with a CustomerDetailFlow, which holds the data
 * and does the work. The constructor builds the whole widget tree once, with blank texts; after
 * that each `changed` signal of the flow runs refresh(), which fills the texts and shows or hides
 * the parts, and hands the sale lists to rebuildSales(). Taps go the other way, from a button
 * through a method of the screen to the flow. Collecting and removing are coroutines that ask
 * first, and since the page can be destroyed while they wait, they hold it through a QPointer and
 * test that after each wait.
 */
#include "features/customers/ui/customer_detail_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/router/way_back.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/press_surface.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "features/customers/ui/customer_editor.h"
#include "features/customers/ui/customer_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Left and right margin of the scrolled body, in pixels.
constexpr int kSide = 16;
constexpr VrIcon kBack{0xE5C4};

// The summary card: its colours say whether the customer is settled, owing or past the limit.
class SummaryCard : public Surface {
public:
    // followTheme runs restyle() again when the theme changes. The direct call after it gives the
    // card its first colours, so it is never drawn undecorated before the first setTone().
    explicit SummaryCard(QWidget* content) {
        setObjectName(QStringLiteral("summaryCard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 16, 18, 16);
        layout->addWidget(content);
        followTheme(this, [this] { restyle(); });
        restyle();
    }

    // Restyles even when the tone is the same as before, which costs a repaint but changes nothing
    // on screen.
    void setTone(CustomerDetailFlow::Tone tone) {
        m_tone = tone;
        restyle();
    }

private:
    // Starts from the plain list card's decoration and replaces only the fill and the border, so
    // whatever else that decoration carries stays the same as on the other list cards. Settled and
    // owing get a soft fill with a thin border at 35% opacity; past the limit keeps the normal
    // card fill and stands out by a solid 1.5 border instead.
    void restyle() {
        SurfaceDecoration decoration = KeyCard::decorationFor(KeyCardKind::List);
        switch (m_tone) {
        case CustomerDetailFlow::Tone::Settled:
            decoration.fill = AppColors::softSuccess();
            decoration.border = BorderSide{withOpacity(AppColors::success(), 0.35), 1};
            break;
        case CustomerDetailFlow::Tone::Owing:
            decoration.fill = AppColors::softWarning();
            decoration.border = BorderSide{withOpacity(AppColors::warning(), 0.35), 1};
            break;
        case CustomerDetailFlow::Tone::OverLimit:
            decoration.fill = AppColors::card();
            decoration.border = BorderSide{AppColors::danger(), 1.5};
            break;
        }
        setDecoration(decoration);
    }

    CustomerDetailFlow::Tone m_tone = CustomerDetailFlow::Tone::Settled;
};

// One sale of the page: the amount, the day and number, and for a sale to collect its "Cobrar" button.
QWidget* saleRow(const CustomerSale& sale, KeyButton* collect) {
    // A null `collect` means a sale already collected: the amount keeps the normal weight and
    // nothing stands at the right. Otherwise the amount is set in weight 700 and the row's layout
    // takes the button in, making it a child of the row. The row itself is returned without a
    // parent.
    const AppTextTheme text = appTextTheme();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 12, 10);
    layout->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    const QString amount = Money::amount(sale.total) + QLatin1Char(' ') + Money::baseCurrencyLabel();
    words->addWidget(new TextBlock(amount, collect ? withWeight(text.bodyLarge, 700) : text.bodyLarge, 1));
    TextStyle small = text.bodySmall;
    small.color = AppColors::secondaryLabel();
    words->addWidget(new TextBlock(customerSaleSubtitle(sale), small, 1));
    // The stretch of 1 gives the words all the spare width, which pushes the button to the right
    // edge.
    layout->addLayout(words, 1);
    if (collect)
        layout->addWidget(collect, 0, Qt::AlignVCenter);
    return row;
}

// The sale's total as the confirmation question words it; the rows format theirs separately in
// saleRow().
QString amountOf(const CustomerSale& sale) {
    return Money::cup(sale.total);
}

} // namespace

// The flow is a child of the screen, so it dies with it and every use of m_flow inside a living
// screen is valid. The pointers to the sections stay null until the first rebuildSales(); the
// other widgets exist from here on and are only filled, shown or hidden later.
CustomerDetailScreen::CustomerDetailScreen(ProviderContainer& container, QString customerId,
                                           std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_flow(new CustomerDetailFlow(container, std::move(customerId), this)),
      m_close(std::move(close)) {
    setObjectName(QStringLiteral("customerDetailScreen"));
    // An empty `close` is replaced here, so removeCustomer() can call m_close without testing it.
    if (!m_close)
        m_close = [this] { goBackFrom(this); };
    const AppTextTheme text = appTextTheme();

    auto* bar = new QWidget;
    bar->setFixedHeight(60);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 12, 6);
    barRow->setSpacing(4);
    auto* back = new IconButton(kBack, 24, QStringLiteral("Atrás"));
    back->setObjectName(QStringLiteral("back"));
    back->setFixedSize(48, 48);
    // The back button always goes through goBackFrom(), even when the caller gave its own `close`;
    // that one serves only the removal.
    connect(back, &QToolButton::clicked, this, [this] { goBackFrom(this); });
    barRow->addWidget(back);
    m_title = new TextBlock(QString(), withWeight(text.titleLarge, 700), 1);
    m_title->setObjectName(QStringLiteral("customerName"));
    barRow->addWidget(m_title, 1, Qt::AlignVCenter);
    m_refresh = new IconButton(customer_icons::refresh, 22, QStringLiteral("Actualizar"));
    m_edit = new IconButton(customer_icons::edit, 22, QStringLiteral("Editar"));
    m_remove = new IconButton(customer_icons::remove, 22, QStringLiteral("Quitar"));
    m_edit->setObjectName(QStringLiteral("edit"));
    m_remove->setObjectName(QStringLiteral("remove"));
    // The three actions share one size and stand at the right of the title, whose stretch takes
    // the rest of the bar. refresh() decides which of them show.
    for (IconButton* action : {m_refresh, m_edit, m_remove}) {
        action->setFixedSize(44, 44);
        barRow->addWidget(action);
    }
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_flow->refresh(); });
    connect(m_edit, &QToolButton::clicked, this, [this] { edit(); });
    // A slot can't await a coroutine, so the task is handed to fireAndForget with a log category
    // and a description of what was running.
    connect(m_remove, &QToolButton::clicked, this,
            [this] { fireAndForget(removeCustomer(), lcApp(), QStringLiteral("removing a customer")); });

    // The order in which pages are added matters: refresh() picks them by index, 0 for the loader
    // and 1 for the body.
    m_pages = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    m_loader = new VeralloLoader(VeralloSize::Medium);
    loadingLayout->addWidget(m_loader, 0, Qt::AlignCenter);
    m_pages->addWidget(loading);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSide, 4, kSide, 24);
    column->setSpacing(12);

    auto* summary = new QWidget;
    auto* lines = new QVBoxLayout(summary);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    m_owed = new TextBlock(QString(), withWeight(text.headlineMedium, 800), 1);
    m_owed->setObjectName(QStringLiteral("owed"));
    TextStyle danger = withWeight(text.bodyMedium, 700);
    danger.color = AppColors::danger();
    m_overLimit = new TextBlock(QString(), danger);
    m_bought = new TextBlock(QString(), text.bodyMedium);
    TextStyle secondary = text.bodyMedium;
    secondary.color = AppColors::secondaryLabel();
    m_lastPurchase = new TextBlock(QString(), secondary);
    m_notes = new TextBlock(QString(), secondary);
    // The lines are stacked in the order in which summaryLines() reads them out. A hidden line
    // takes no room in the layout, so the card closes up around those that show.
    for (QWidget* line :
         std::initializer_list<QWidget*>{m_owed, m_overLimit, m_bought, m_lastPurchase, m_notes})
        lines->addWidget(line);
    // m_summary is declared as a plain Surface, but it always holds a SummaryCard; refresh()
    // relies on that when it casts it back to set the tone.
    m_summary = new SummaryCard(summary);
    column->addWidget(m_summary);

    auto* phoneContent = new QWidget;
    auto* phoneRow = new QHBoxLayout(phoneContent);
    phoneRow->setContentsMargins(0, 0, 0, 0);
    phoneRow->setSpacing(12);
    auto* phoneIcon = new QLabel(customer_icons::phone.text());
    phoneIcon->setTextFormat(Qt::PlainText);
    setTextStyle(phoneIcon, VrIcons::font(22), AppColors::accent());
    phoneRow->addWidget(phoneIcon, 0, Qt::AlignVCenter);
    auto* phoneWords = new QVBoxLayout;
    phoneWords->setSpacing(2);
    m_phone = new TextBlock(QString(), withWeight(text.bodyLarge, 600), 1);
    phoneWords->addWidget(m_phone);
    phoneWords->addWidget(new TextBlock(QStringLiteral("Toca para copiar el número"), secondary));
    phoneRow->addLayout(phoneWords, 1);
    auto* copyIcon = new QLabel(customer_icons::copy.text());
    copyIcon->setTextFormat(Qt::PlainText);
    setTextStyle(copyIcon, VrIcons::font(20), AppColors::secondaryLabel());
    phoneRow->addWidget(copyIcon, 0, Qt::AlignVCenter);
    // Makes the icons and texts let the mouse through, so a tap anywhere on them counts as a tap
    // on the card. This has to come after phoneRow->addLayout(): the texts become children of
    // phoneContent only then, and findChildren would miss them earlier.
    for (QWidget* part : phoneContent->findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_phoneRow = new KeyCard(
        phoneContent, [this] { copyPhone(); }, QMargins(16, 12, 16, 12), QMargins());
    m_phoneRow->setObjectName(QStringLiteral("phoneRow"));
    // The card speaks for its contents with one label, set in refresh(), instead of having the
    // number and the hint read as separate pieces.
    m_phoneRow->setExcludeChildSemantics(true);
    column->addWidget(m_phoneRow);

    m_remind = new KeyButton({.label = QStringLiteral("Recordar por WhatsApp"),
                              .onPressed = [this] { remind(); },
                              .icon = customer_icons::chat,
                              .variant = KeyVariant::Secondary,
                              .expand = true});
    m_remind->setObjectName(QStringLiteral("remind"));
    column->addWidget(m_remind);

    // The error box, the loader and the sales box are all in the column at once; refresh() shows
    // the one that matches the state of the sales. A failed history therefore leaves the summary,
    // the phone and the reminder usable.
    m_salesError =
        new EmptyState(customer_icons::offline,
                       QStringLiteral("Sin internet no puedo traer el historial.\nDesliza hacia abajo y "
                                      "lo intentamos de nuevo."));
    m_salesError->setObjectName(QStringLiteral("salesError"));
    m_salesError->setFixedHeight(160);
    column->addWidget(m_salesError);
    m_salesLoader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_salesLoader, 0, Qt::AlignHCenter);
    // An empty holder that stays for the life of the page, while rebuildSales() replaces the
    // sections inside it.
    m_salesBox = new QWidget;
    auto* salesLayout = new QVBoxLayout(m_salesBox);
    salesLayout->setContentsMargins(0, 0, 0, 0);
    salesLayout->setSpacing(0);
    column->addWidget(m_salesBox);
    // Takes up the spare height, so a short page keeps its cards at the top instead of spreading
    // them out.
    column->addStretch(1);

    m_pages->addWidget(new VrColumn(verticalScroll(body), kColumnWidth));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    outer->addWidget(m_pages, 1);

    connect(m_flow, &CustomerDetailFlow::changed, this, [this] { refresh(); });
    // The flow may have data already, in which case no `changed` need follow; this first call puts
    // the page in its right state either way.
    refresh();
}

// Gathers the texts of the lines that show, from top to bottom. It asks isHidden() and not
// isVisible(), because isVisible() is also false when a parent is off screen, and a line that
// refresh() has just set visible must count even then.
QStringList CustomerDetailScreen::summaryLines() const {
    QStringList lines;
    for (TextBlock* line : {m_owed, m_overLimit, m_bought, m_lastPurchase, m_notes})
        if (!line->isHidden())
            lines << line->text();
    return lines;
}

// With no phone it does nothing, not even show the message. The row is hidden in that case, but
// the method is public and can be called without it.
void CustomerDetailScreen::copyPhone() {
    const QString phone = m_flow->phone();
    if (phone.isEmpty())
        return;
    m_flow->container().read(textShareTargetsProvider)->copy(phone);
    showMessage(this, QStringLiteral("Número copiado"));
}

// Tests canRemind() again for the same reason as copyPhone() tests the phone: the hidden button is
// not the only way in.
void CustomerDetailScreen::remind() {
    if (!m_flow->canRemind())
        return;
    // The text is made once and used twice, as the text to share and inside the WhatsApp link, so
    // both say the same.
    const QString text = m_flow->reminderText();
    openTextShare(this, m_flow->container(),
                  TextShare{QStringLiteral("Recordar por WhatsApp"), text, QStringLiteral("recordatorio.txt"),
                            whatsAppLink(text, m_flow->phone()), QStringLiteral("Abrir en WhatsApp")});
}

// Does nothing until the customer has loaded. The editor receives its own copy, so a refresh of
// the flow while the dialog is open doesn't alter what is being edited.
void CustomerDetailScreen::edit() {
    if (const std::optional<Customer>& customer = m_flow->customer())
        openCustomerEditor(this, m_flow->container(), *customer);
}

// Takes the sale by value: the copy lives in the coroutine's frame, so it stays valid when the
// rows and lists it came from are replaced during the waits.
QCoro::Task<> CustomerDetailScreen::collect(CustomerSale sale) {
    QPointer<CustomerDetailScreen> self(this);
    const QString amount = amountOf(sale);
    const bool yes = co_await confirm(
        this, ConfirmSpec{QStringLiteral("¿Cobrar ") + amount + QLatin1Char('?'),
                          QStringLiteral("La venta pasa a cobrada y el dinero entra en tu caja de hoy."),
                          QStringLiteral("Todavía no"), QStringLiteral("Sí, cobrar")});
    // `self` is tested along with the answer because the page may have gone while the question was
    // open; past this point the code goes through `self` and not `this`.
    if (!yes || !self)
        co_return;
    const CollectOutcome outcome = co_await self->m_flow->collect(sale);
    // A skipped collection ends without a word. Any other outcome shows the flow's message, marked
    // as an error only when it failed.
    if (!self || outcome.kind == CollectOutcome::Kind::Skipped)
        co_return;
    showMessage(self, outcome.message, outcome.kind == CollectOutcome::Kind::Failed);
}

// Follows the same pattern as collect(): ask, check that the page is still there, call the flow,
// check again.
QCoro::Task<> CustomerDetailScreen::removeCustomer() {
    QPointer<CustomerDetailScreen> self(this);
    const bool yes = co_await confirm(
        this, ConfirmSpec{QStringLiteral("¿Quitar este cliente?"),
                          QStringLiteral("Desaparece de la libreta. Sus ventas se conservan."),
                          QStringLiteral("Cancelar"), QStringLiteral("Quitar"), true});
    if (!yes || !self)
        co_return;
    const BusinessCallOutcome outcome = co_await self->m_flow->remove();
    if (!self)
        co_return;
    // Closing comes last because it may destroy the page; nothing may touch `self` after it.
    // Success needs no message, a failure keeps the page open with one, and any other outcome
    // leaves the page as it is.
    if (outcome.kind == BusinessCallOutcome::Kind::Done)
        self->m_close();
    else if (outcome.kind == BusinessCallOutcome::Kind::Failed)
        showMessage(self, outcome.message, true);
}

void CustomerDetailScreen::keyPressEvent(QKeyEvent* event) {
    // The desktop's pull to refresh.
    if (event->key() == Qt::Key_F5) {
        // Returning without calling the base class leaves the event accepted, so F5 doesn't travel
        // on to the parent widgets.
        m_flow->refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Brings every part of the page in line with the flow. It can run at any time and any number of
// times: it reads the whole state anew and depends on no earlier call.
void CustomerDetailScreen::refresh() {
    const std::optional<Customer>& customer = m_flow->customer();
    // An administrator gets the edit and remove buttons only once there is a customer for them to
    // act on.
    const bool admin = m_flow->isAdmin() && customer.has_value();
    m_edit->setVisible(admin);
    m_remove->setVisible(admin);
    m_refresh->setVisible(customer.has_value());
    m_title->setText(customer ? customer->name() : QString());
    m_pages->setCurrentIndex(customer ? 1 : 0);
    // Everything below reads the customer. Without one the body keeps its old texts, which nobody
    // sees because the loader's page is in front.
    if (!customer)
        return;

    static_cast<SummaryCard*>(m_summary)->setTone(m_flow->tone());
    m_owed->setText(m_flow->owedText());
    const std::optional<QString> overLimit = m_flow->overLimitText();
    m_overLimit->setVisible(overLimit.has_value());
    m_overLimit->setText(overLimit.value_or(QString()));
    m_bought->setText(m_flow->boughtText());
    const std::optional<QString> last = m_flow->lastPurchaseText();
    m_lastPurchase->setVisible(last.has_value());
    m_lastPurchase->setText(last.value_or(QString()));
    // The trimmed copy serves only to decide whether there is anything to show: notes of "  " hide
    // the line, while " paga los lunes" shows it with its leading space as stored.
    const QString notes = customer->notes().trimmed();
    m_notes->setVisible(!notes.isEmpty());
    m_notes->setText(customer->notes());
    // Has to follow the updates above, since summaryLines() reads both the texts and the
    // visibility of the lines. With an amount, a bought line and nothing else showing, the label
    // is those two texts joined by ". ".
    m_summary->setSemanticLabel(summaryLines().join(QStringLiteral(". ")));

    const QString phone = m_flow->phone();
    m_phoneRow->setVisible(!phone.isEmpty());
    m_phone->setText(phone);
    // Set even when the phone is empty; the row is hidden then, so the label isn't used.
    m_phoneRow->setSemanticLabel(phone + QStringLiteral(", toca para copiar el número"));
    m_remind->setVisible(m_flow->canRemind());

    using State = CustomerDetailFlow::SalesState;
    const State state = m_flow->salesState();
    m_salesError->setVisible(state == State::Error);
    m_salesLoader->setVisible(state == State::Loading);
    m_salesBox->setVisible(state == State::Ready);
    // The sections are rebuilt only when the sales are ready. While they load or after an error
    // the old sections stay, hidden with their box, and come back unchanged if the lists turn out
    // the same.
    if (state == State::Ready)
        rebuildSales();
}

// Replaces both sections when either list differs from the one last shown. Without this test each
// `changed` signal would throw away and recreate all the buttons, even one that only touched the
// customer's name. The two shown lists start as empty optionals, which equal no list, not even an
// empty one, so the first call always builds.
void CustomerDetailScreen::rebuildSales() {
    if (m_shownPending == m_flow->pending() && m_shownCollected == m_flow->collected())
        return;
    m_shownPending = m_flow->pending();
    m_shownCollected = m_flow->collected();
    // Deleting a widget also takes it out of its parent's layout, so the new sections don't pile
    // up under the old. On the first pass both pointers are null and delete does nothing.
    for (GroupedSection* section : {m_pendingSection, m_historySection})
        delete section;
    // The pending section may not be built this time, so its pointer must not keep the deleted
    // one. The history pointer needs no reset, as a new section is assigned below in every case.
    m_pendingSection = nullptr;
    m_collectButtons.clear();
    QLayout* layout = m_salesBox->layout();
    if (!m_flow->pending().isEmpty()) {
        QList<QWidget*> rows;
        for (const CustomerSale& sale : m_flow->pending()) {
            QPointer<CustomerDetailScreen> self(this);
            // The button keeps its own copy of the sale, not a reference into the flow's list,
            // which can be replaced while the button still exists. The QPointer makes a press
            // harmless once the screen is gone.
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
            // Kept in step with the rows, so the button at index i collects the sale at index i of
            // the pending list.
            m_collectButtons << button;
            rows << saleRow(sale, button);
        }
        m_pendingSection = new GroupedSection(rows, false, QStringLiteral("Por cobrar"));
        m_pendingSection->setObjectName(QStringLiteral("pendingSection"));
        layout->addWidget(m_pendingSection);
    }
    QList<QWidget*> history;
    // The history section is always there, with a line of text in place of rows when nothing has
    // been collected. Two pending sales and none collected give a "Por cobrar" section with two
    // buttons, then a history holding just that line.
    if (m_flow->collected().isEmpty()) {
        auto* none = new QWidget;
        auto* noneLayout = new QVBoxLayout(none);
        noneLayout->setContentsMargins(16, 14, 16, 14);
        TextStyle secondary = appTextTheme().bodyMedium;
        secondary.color = AppColors::secondaryLabel();
        noneLayout->addWidget(new TextBlock(QStringLiteral("Sin compras cobradas todavía."), secondary));
        history << none;
    }
    for (const CustomerSale& sale : m_flow->collected())
        history << saleRow(sale, nullptr);
    m_historySection = new GroupedSection(history, false, QStringLiteral("Historial de compras"));
    m_historySection->setObjectName(QStringLiteral("historySection"));
    layout->addWidget(m_historySection);
}

// Leaves out `close` and the parent: the page goes back through the router after a removal, and
// whoever calls this takes charge of the widget.
QWidget* makeCustomerDetailScreen(ProviderContainer& container, const QString& customerId) {
    return new CustomerDetailScreen(container, customerId);
}

} // namespace verallo
