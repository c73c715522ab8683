/*
 * Shows the state of a ReceivablesFlow in two layouts, a scrolling column of cards and a header
 * with a table, and runs the actions on a sale. Both layouts are built up front and share the one
 * flow. Whenever the flow reports a change, refresh() updates the state of both, but brings only
 * the rows of the layout on display up to date; switching layouts calls it again. Rows are added
 * in batches as the user scrolls. The actions are coroutines that can outlive the screen, so they
 * hold it through a QPointer and check it after each wait.
 */
#include "features/parties/ui/receivables_screen.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/router/way_back.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/empty_state.h"
#include "app/ui/hub_page.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/padded.h"
#include "app/ui/screen_intro.h"
#include "app/ui/skeleton.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "app/ui/vr_table.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/parties/ui/customer_icons.h"
#include "features/parties/ui/party_picker.h"
#include "features/parties/ui/receivable_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace verallo {

namespace {

using namespace std::chrono_literals;

constexpr int kSide = 16;
constexpr VrIcon kBack{0xE5C4};
// The bar that offers the undo stays a second longer than a plain result, which needs no answer.
constexpr auto kUndoBar = 5s;
constexpr auto kResultBar = 4s;

const QString kEmptyText =
    QStringLiteral("Nadie te debe nada. ¡Todo cobrado!\nCuando vendas fiado (el cliente "
                   "paga después), la venta aparece aquí.");

// Grows `shown` by a batch when the user scrolls near the end of `scroll`.
void growOnScroll(QScrollArea* scroll, QObject* owner, std::function<void()> grow) {
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, owner,
                     [bar = scroll->verticalScrollBar(), grow = std::move(grow)](int value) {
                         // Fires within one page of the end: with a maximum of 3000 and a page
                         // step of 600, from value 2400 on. It can fire many times in a row there,
                         // so `grow` must cope with having nothing left to add.
                         if (value >= bar->maximum() - bar->pageStep())
                             grow();
                     });
}

} // namespace

// Both layouts are built before the first refresh(), which touches widgets of each. The narrow one
// is added first, so it is the current one until a resize chooses otherwise. The explicit
// refresh() shows the flow's present state without waiting for its next change.
ReceivablesScreen::ReceivablesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_flow(new ReceivablesFlow(container, this)), m_layouts(new QStackedWidget) {
    setObjectName(QStringLiteral("receivablesScreen"));
    buildNarrow();
    buildWide();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_layouts);
    connect(m_flow, &ReceivablesFlow::changed, this, [this] { refresh(); });
    refresh();
}

// All the states of the narrow layout sit in one column, and refresh() shows or hides each part.
// The error, the empty state and the list therefore share the same scroll area and the same page
// header.
void ReceivablesScreen::buildNarrow() {
    ProviderContainer& container = m_flow->container();
    const AppTextTheme text = appTextTheme();
    auto* narrow = new HubPage(container, {.title = QStringLiteral("Por cobrar"),
                                           .buttons = {{customer_icons::refresh, QStringLiteral("Actualizar"),
                                                        QString(), [this] { m_flow->refresh(); }, 44}}});
    narrow->setObjectName(QStringLiteral("receivablesNarrow"));
    m_narrow = narrow;

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 24);
    column->setSpacing(12);
    m_skeleton = new SkeletonList(6, QMargins(kSide, kSide, kSide, kSide));
    column->addWidget(m_skeleton);
    m_narrowError =
        new EmptyState(customer_icons::offline,
                       QStringLiteral("Sin internet por ahora.\nDesliza hacia abajo y lo intentamos de "
                                      "nuevo."));
    m_narrowError->setFixedHeight(300);
    column->addWidget(m_narrowError);

    m_intro = new ScreenIntro(
        QStringLiteral("por-cobrar"), customer_icons::wallet, QStringLiteral("Por cobrar"),
        QStringLiteral("Fiado: el cliente se lleva el producto y paga después. Aquí ves quién "
                       "te debe y puedes marcar cuando te paga."),
        QStringLiteral("cobrar-fiado"));
    bindScreenIntro(m_intro, container);
    // The wrapper made here is the intro's parent. refresh() hides that parent, not the intro, so
    // the side margins and the column's spacing go with it and the intro's own visibility is left
    // alone.
    column->addWidget(padded(m_intro, QMargins(kSide, 0, kSide, 0)));
    m_narrowEmpty = new EmptyState(customer_icons::wallet, kEmptyText);
    m_narrowEmpty->setFixedHeight(320);
    column->addWidget(m_narrowEmpty);

    auto* totalContent = new QWidget;
    auto* totalLines = new QVBoxLayout(totalContent);
    totalLines->setContentsMargins(0, 0, 0, 0);
    totalLines->setSpacing(2);
    TextStyle label = text.bodySmall;
    label.color = AppColors::secondaryLabel();
    totalLines->addWidget(new TextBlock(QStringLiteral("Te deben"), label));
    m_total = new AnimatedValueText(QString(), withWeight(text.displaySmall, 800));
    m_total->setScaleDownToFit(true);
    m_total->setObjectName(QStringLiteral("total"));
    totalLines->addWidget(m_total);
    m_count = new TextBlock(QString(), text.bodyMedium, 1);
    m_count->setObjectName(QStringLiteral("count"));
    totalLines->addWidget(m_count);
    m_totalCard =
        new KeyCard(totalContent, {}, QMargins(18, 16, 18, 16), QMargins(), {}, KeyCardKind::Notice);
    m_totalCard->setObjectName(QStringLiteral("totalCard"));
    column->addWidget(padded(m_totalCard, QMargins(kSide, 0, kSide, 0)));

    m_cardsBox = new QWidget;
    auto* cards = new QVBoxLayout(m_cardsBox);
    cards->setContentsMargins(kSide, 0, kSide, 0);
    cards->setSpacing(0);
    column->addWidget(m_cardsBox);
    column->addStretch(1);

    QScrollArea* scroll = verticalScroll(body);
    // Growing goes through syncCards(true), which adds a batch; the plain call from refresh()
    // keeps the number already reached.
    growOnScroll(scroll, this, [this] { syncCards(true); });
    narrow->addBody(new VrColumn(scroll, 720));
    m_layouts->addWidget(m_narrow);
}

// Here the states are pages of a stack, so exactly one fills the area under the header, unlike the
// narrow column, where several parts can show together.
void ReceivablesScreen::buildWide() {
    m_wide = new QWidget;
    m_wide->setObjectName(QStringLiteral("receivablesWide"));
    auto* refresh = new IconButton(customer_icons::refresh, 22, QStringLiteral("Actualizar"));
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setFixedSize(40, 40);
    connect(refresh, &QToolButton::clicked, this, [this] { m_flow->refresh(); });
    m_header = new VrHeader(QStringLiteral("Por cobrar"), {}, {refresh});

    m_wideContent = new QStackedWidget;
    m_wideSkeleton = new SkeletonList(6, QMargins(0, 0, 0, 0));
    // The text points to the refresh button, because this layout has no pull gesture; the narrow
    // layout's text asks for the pull instead.
    m_wideError =
        new EmptyState(customer_icons::offline,
                       QStringLiteral("Sin internet por ahora.\nToca actualizar y lo intentamos de nuevo."));
    m_wideEmpty = new EmptyState(customer_icons::wallet, kEmptyText);
    m_rows = new VrRowList;
    growOnScroll(m_rows, this, [this] { growTable(); });
    auto* header = new VrTableHeader(receivableColumns(), kReceivableActionsWidth);
    m_table = new VrTableCard(header, m_rows);
    m_table->setObjectName(QStringLiteral("receivablesTable"));
    for (QWidget* page : std::initializer_list<QWidget*>{m_wideSkeleton, m_wideError, m_wideEmpty, m_table})
        m_wideContent->addWidget(page);

    // The page was opened above another: on the desktop too there is a way back.
    auto* back = new IconButton(kBack, 22, QStringLiteral("Atrás"));
    back->setFixedSize(40, 40);
    connect(back, &QToolButton::clicked, this, [this] { goBackFrom(this); });
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(back);
    top->addWidget(m_header, 1);
    auto* column = new QVBoxLayout(m_wide);
    column->setContentsMargins(8, 12, 16, 16);
    column->setSpacing(12);
    column->addLayout(top);
    column->addWidget(m_wideContent, 1);
    m_layouts->addWidget(m_wide);
}

// Asks which layout is on display, not how wide the widget is, so the answer always matches the
// widgets that refresh() is about to fill.
bool ReceivablesScreen::isWide() const {
    return m_layouts->currentWidget() == m_wide;
}

// Leaves out the spare cards that syncCards() keeps hidden. isHidden() looks only at the card's
// own state, so the list is also right while the screen itself is not on display; isVisible()
// would then be false for all of them.
QList<ReceivableCard*> ReceivablesScreen::cards() const {
    QList<ReceivableCard*> shown;
    for (ReceivableCard* card : m_cards)
        if (!card->isHidden())
            shown << card;
    return shown;
}

QList<VrTableRow*> ReceivablesScreen::tableRows() const {
    QList<VrTableRow*> rows;
    for (int i = 0; i < m_rows->rowCount(); ++i)
        rows << m_rows->row(i);
    return rows;
}

// A width of 759 gives the cards and 760 the table. The page is switched before refresh(), because
// refresh() uses isWide() to decide which rows to bring up to date, and the layout that was out of
// sight may hold old ones. Resizes that stay on the same side of the limit do no work here.
void ReceivablesScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QWidget* wanted = width() >= kWideFrom ? m_wide : m_narrow;
    if (m_layouts->currentWidget() != wanted) {
        m_layouts->setCurrentWidget(wanted);
        refresh();
    }
}

void ReceivablesScreen::keyPressEvent(QKeyEvent* event) {
    // The desktop's pull to refresh.
    if (event->key() == Qt::Key_F5) {
        m_flow->refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Safe to call at any time after the constructor has built both layouts. Cheap parts such as texts
// and visibility are set for both, while the costly rows are made only for the layout on display.
void ReceivablesScreen::refresh() {
    using Content = ReceivablesFlow::Content;
    const Content content = m_flow->content();
    // Narrow
    m_skeleton->setVisible(content == Content::Loading);
    m_narrowError->setVisible(content == Content::Error);
    // The intro stays for an empty list as well, where it explains what will appear here, but not
    // while loading or after an error.
    m_intro->parentWidget()->setVisible(content == Content::Empty || content == Content::List);
    m_narrowEmpty->setVisible(content == Content::Empty);
    m_totalCard->parentWidget()->setVisible(content == Content::List);
    m_total->setText(m_flow->totalText());
    m_count->setText(m_flow->countText());
    // Wide
    m_header->setSubtitle(m_flow->subtitle());
    switch (content) {
    case Content::Loading:
        m_wideContent->setCurrentWidget(m_wideSkeleton);
        break;
    case Content::Error:
        m_wideContent->setCurrentWidget(m_wideError);
        break;
    case Content::Empty:
        m_wideContent->setCurrentWidget(m_wideEmpty);
        break;
    case Content::List:
        m_wideContent->setCurrentWidget(m_table);
        break;
    }
    if (isWide())
        syncTable();
    else
        syncCards();
}

// With 150 rows the first call shows 60, and growing gives 120, then 150. A plain call keeps the
// number reached, so a refresh does not shorten a list the user has scrolled through. If the rows
// drop to 40, the count drops too, and a later return to 150 starts again from 60.
void ReceivablesScreen::syncCards(bool grow) {
    const QList<ReceivableRow>& rows = m_flow->rows();
    const qsizetype count =
        grow ? std::min<qsizetype>(rows.size(), m_cardsShown + kRowBatch)
             : std::min<qsizetype>(rows.size(), std::max<qsizetype>(m_cardsShown, kRowBatch));
    // At the end of the list each scroll step still asks for more. Returning here avoids refilling
    // every card each time.
    if (grow && count == m_cardsShown)
        return;
    m_cardsShown = count;
    // Cards are only ever added. When the list gets shorter the loop below hides the surplus, and
    // they are refilled once it grows again.
    while (m_cards.size() < count) {
        auto* card = new ReceivableCard(rowActions());
        m_cardsBox->layout()->addWidget(card);
        m_cards << card;
    }
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const bool shown = i < count;
        if (shown)
            m_cards[i]->setRow(rows[i]);
        m_cards[i]->setVisible(shown);
    }
}

// The cards and table rows keep these functions, so each holds a guarded pointer instead of a bare
// `this`; once the screen is destroyed they do nothing.
ReceivableActions ReceivablesScreen::rowActions() {
    QPointer<ReceivablesScreen> self(this);
    return {[self](const QString& id) {
                if (self)
                    fireAndForget(self->collect(id), lcApp(), QStringLiteral("collecting a sale"));
            },
            [self](const QString& id) {
                if (self)
                    fireAndForget(self->assign(id), lcApp(), QStringLiteral("assigning a sale's customer"));
            },
            [self](const QString& id) {
                if (self)
                    self->remind(id);
            }};
}

// An unchanged list leaves the table as it is, because a rebuild would drop the batches already
// added. Otherwise the new rows are stored first, since growTable() reads them from m_tableShown,
// and the first batch is made at once.
void ReceivablesScreen::syncTable() {
    if (m_tableShown == m_flow->rows())
        return;
    m_tableShown = m_flow->rows();
    m_rows->clear();
    growTable();
}

// Continues from the number of rows already in the table: 150 sales are added as 0 to 59, 60 to
// 119 and 120 to 149, and a further call adds nothing. It reads the stored copy, not the flow, so
// later batches belong to the same list as the earlier ones even if the flow has changed
// meanwhile.
void ReceivablesScreen::growTable() {
    const ReceivableActions actions = rowActions();
    const int from = m_rows->rowCount();
    const int to = std::min<int>(int(m_tableShown.size()), from + kRowBatch);
    for (int i = from; i < to; ++i)
        m_rows->addRow(makeReceivableTableRow(m_tableShown[i], actions));
}

// The id is taken by value because the coroutine needs it after the caller's string may be gone.
// The row pointer is used only to build the question, before the first wait; the flow's rows can
// be replaced during a wait, so do not read it afterwards. An unknown id ends the call quietly.
QCoro::Task<> ReceivablesScreen::collect(QString saleId) {
    QPointer<ReceivablesScreen> self(this);
    const ReceivableRow* row = m_flow->row(saleId);
    if (!row)
        co_return;
    const bool yes = co_await confirm(
        this, ConfirmSpec{QStringLiteral("¿Cobrar ") + row->amount + QLatin1Char('?'),
                          QStringLiteral("La venta pasa a cobrada y el dinero entra en tu caja de hoy."),
                          QStringLiteral("Todavía no"), QStringLiteral("Sí, cobrar")});
    // The screen can be closed while the question is open, so the guard is checked before any
    // member is used again.
    if (!yes || !self)
        co_return;
    const CollectOutcome outcome = co_await self->m_flow->collect(saleId);
    // A skipped collection says nothing, whereas one that did not succeed shows its message
    // without an undo.
    if (!self || outcome.kind == CollectOutcome::Kind::Skipped)
        co_return;
    if (!outcome.collected()) {
        showMessage(self, outcome.message, kResultBar, std::nullopt);
        co_return;
    }
    // Whatever message is open is closed first, so when several sales are collected in a row, the
    // undo offered for the previous one ends here.
    if (MessageBarManager* bars = MessageBarManager::forContext(self))
        bars->closeCurrent();
    showMessage(self, outcome.message, kUndoBar,
                MessageAction{QStringLiteral("DESHACER"),
                              [self, outcome] {
                                  // The handler keeps its own copy of the outcome, because this
                                  // coroutine has finished by the time the button is pressed.
                                  if (self)
                                      fireAndForget(self->undo(outcome), lcApp(),
                                                    QStringLiteral("undoing a collection"));
                              },
                              true});
}

// Takes over the outcome of the collection and hands it to the flow, which does the work. The
// result is shown whatever it is, unless the screen is gone.
QCoro::Task<> ReceivablesScreen::undo(CollectOutcome collected) {
    QPointer<ReceivablesScreen> self(this);
    const UncollectOutcome outcome = co_await m_flow->undo(std::move(collected));
    if (self)
        showMessage(self, outcome.message, kResultBar, std::nullopt);
}

// Passes the sale's present customer, if it has one, to the picker. Closing the picker without a
// choice changes nothing. Only a failure is reported here. As in collect(), the row is not read
// after a wait.
QCoro::Task<> ReceivablesScreen::assign(QString saleId) {
    QPointer<ReceivablesScreen> self(this);
    const ReceivableRow* row = m_flow->row(saleId);
    if (!row)
        co_return;
    const std::optional<PickedCustomer> picked =
        co_await pickParty(PartyKind::Customer, this, m_flow->container(), row->sale.customerId);
    if (!picked || !self)
        co_return;
    const BusinessCallOutcome outcome = co_await self->m_flow->assign(saleId, *picked);
    if (self && outcome.kind == BusinessCallOutcome::Kind::Failed)
        showMessage(self, outcome.message, true);
}

// Nothing is awaited, so the row pointer stays good for the whole call. The same text goes to the
// share sheet and into the link, so both ways of sending carry the same reminder.
void ReceivablesScreen::remind(const QString& saleId) {
    const ReceivableRow* row = m_flow->row(saleId);
    if (!row)
        return;
    const QString text = m_flow->reminderFor(*row);
    openTextShare(this, m_flow->container(),
                  TextShare{QStringLiteral("Recordar por WhatsApp"), text, QStringLiteral("recordatorio.txt"),
                            whatsAppLink(text, row->customerPhone), QStringLiteral("Abrir en WhatsApp")});
}

// The screen is returned without a parent, so the caller has to give it one or delete it.
QWidget* makeReceivablesScreen(ProviderContainer& container) {
    return new ReceivablesScreen(container);
}

} // namespace verallo
