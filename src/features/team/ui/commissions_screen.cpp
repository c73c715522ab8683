/*
 * Draws the salary section, the period chips and the commission report, and turns taps into calls
 * on CommissionsFlow. The constructor builds every fixed widget once; from then on the flow's
 * changed() leads to refresh(), which shows the loader, the error or the data and remakes the
 * seller cards only when the rows differ. Choosing a range and editing a percentage are coroutines
 * that wait for a dialog, so they check that the screen still exists before touching it again. The
 * rows last drawn are kept in m_shown, and the edit buttons refer to them by index.
 */
#include "features/team/ui/commissions_screen.h"

#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_stops.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/tone_card.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "features/team/data/salary_data.h"
#include "features/team/ui/salary_dialogs.h"
#include "features/team/ui/salary_section.h"
#include "features/team/ui/team_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 680;
constexpr int kSide = 16;
constexpr VrIcon kTeam{0xE7EF};
constexpr VrIcon kOffline{0xE02A};
constexpr VrIcon kEdit{0xE3C9};
constexpr VrIcon kShare{0xE80D};
constexpr VrIcon kNobody{0xE7FE};

// refresh() pairs this list with m_chips by position, so the chips have to be created in exactly
// this order.
const QList<CommissionPick> kPicks{CommissionPick::week, CommissionPick::month, CommissionPick::lastMonth,
                                   CommissionPick::range};

// Asked afresh at each use, so a chip tapped after midnight on a screen left open counts from the
// new day. The period already chosen does not move by itself.
QDate shopToday() {
    return businessNow().date();
}

} // namespace

QString CommissionsScreen::rowDetail(const CommissionRow& row) {
    return salesCountText(row.salesCount) + QStringLiteral(" · ") + Money::cup(row.revenueCup) +
           QStringLiteral("\nComisión ") + Money::qty(row.commissionPct) + QStringLiteral(" %");
}

// The reload callback is handed to the base before m_flow is set, so it may run only once
// construction is over.
CommissionsScreen::CommissionsScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, reloadingTeamPage(QStringLiteral("Salario y comisiones"), [this] { reload(); }),
              parent),
      m_flow(new CommissionsFlow(container, shopToday(), this)) {
    setObjectName(QStringLiteral("commissionsScreen"));
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = scrollingColumn(kColumnWidth, QMargins(kSide, kSide, kSide, 24));
    column->setSpacing(12);
    m_intro = new ScreenIntro(
        QStringLiteral("comisiones"), kTeam, QStringLiteral("Salario y comisiones"),
        QStringLiteral("Pon cuánto gana cada persona y cada cuánto le pagas: al abrir la app te avisa un día "
                       "antes y el día del pago. Cuando le pagues, toca «Registrar pago». Más abajo ves la "
                       "comisión de cada vendedor por lo que vendió."));
    addIntro(column, m_intro, QMargins());
    m_section = new SalarySection(container);
    column->addWidget(m_section);

    column->addSpacing(8);
    column->addWidget(new TextBlock(QStringLiteral("Comisiones"), text.titleMedium));
    auto* chips = new QWidget;
    m_chipsBox = chips;
    auto* chipsFlow = new FlowLayout(8, 8, chips);
    chipsFlow->setContentsMargins(0, 0, 0, 0);
    QPointer<CommissionsScreen> self(this);
    for (const CommissionPick pick : kPicks) {
        // The callback holds a guarded pointer and copies the pick, so a late call on a destroyed
        // screen does nothing. choose() returns a task that nobody awaits here, hence
        // fireAndForget.
        auto* chip = new VrPill(CommissionsFlow::pickLabel(pick), pick == m_flow->pick(), [self, pick] {
            if (self)
                fireAndForget(self->choose(pick), lcSalaries(),
                              QStringLiteral("choosing the commissions' period"));
        });
        chip->setObjectName(QStringLiteral("pick"));
        m_chips << chip;
        chipsFlow->addWidget(chip);
    }
    column->addWidget(chips);
    // Starts empty, like the total and the error text; refresh() fills them in.
    m_periodLabel = new TextBlock(QString(), withSecondaryColor(text.bodyMedium));
    m_periodLabel->setObjectName(QStringLiteral("period"));
    column->addWidget(m_periodLabel);

    m_loader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_error = new EmptyState(kOffline, QString());
    m_error->setObjectName(QStringLiteral("commissionsError"));
    m_error->setFixedHeight(300);
    column->addWidget(m_error);

    // Holds two alternatives, the empty state and the report with its total, rows and share
    // button. refresh() shows one of them, and hides this whole widget while there is no data to
    // show.
    m_data = new QWidget;
    auto* data = new QVBoxLayout(m_data);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(10);
    m_empty = new EmptyState(
        kNobody, QStringLiteral("Todavía no tienes vendedores en tu equipo.\nCuando invites a uno "
                                "desde Más → Usuarios e invitaciones, verás aquí su comisión."));
    m_empty->setObjectName(QStringLiteral("commissionsEmpty"));
    m_empty->setFixedHeight(260);
    data->addWidget(m_empty);
    m_report = new QWidget;
    auto* report = new QVBoxLayout(m_report);
    report->setContentsMargins(0, 0, 0, 0);
    report->setSpacing(10);
    auto* total = new QWidget;
    auto* totalColumn = new QVBoxLayout(total);
    totalColumn->setContentsMargins(0, 0, 0, 0);
    totalColumn->setSpacing(2);
    totalColumn->addWidget(
        new TextBlock(QStringLiteral("Total a pagar"), withSecondaryColor(text.bodySmall)));
    m_total = new TextBlock(QString(), soraStyle(text.headlineSmall, 28, -0.4));
    m_total->setObjectName(QStringLiteral("total"));
    totalColumn->addWidget(m_total);
    m_totalCard = new ToneCard(total, CardTone::Success, QMargins(18, 16, 18, 16));
    m_totalCard->setObjectName(QStringLiteral("totalCard"));
    report->addWidget(m_totalCard);
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    report->addWidget(rows);
    m_share = new KeyButton({.label = QStringLiteral("Compartir resumen por WhatsApp"),
                             .onPressed = [this] { share(); },
                             .icon = kShare,
                             .variant = KeyVariant::Secondary,
                             .expand = true});
    m_share->setObjectName(QStringLiteral("share"));
    report->addWidget(m_share);
    data->addWidget(m_report);
    column->addWidget(m_data);
    column->addStretch(1);
    // Connected last, because refresh() and orderTabs() use widgets created throughout the
    // constructor.
    connect(m_flow, &CommissionsFlow::changed, this, [this] { refresh(); });
    connect(m_section, &SalarySection::cardsChanged, this, [this] { orderTabs(); });
    // The flow sent its first changed() while it was being constructed, before this connection
    // existed, so the first drawing has to be asked for.
    refresh();
}

void CommissionsScreen::orderTabs() {
    // Follows the order on screen from top to bottom. It has to be redone whenever the salary
    // cards or the seller cards are remade, as Qt puts newly created widgets at the end of the
    // focus chain.
    chainTabs({m_intro, m_section, m_chipsBox, m_data});
}

void CommissionsScreen::reload() {
    // The pull ends at once: what is on screen stays until the new figures arrive.
    m_flow->reload();
}

QCoro::Task<> CommissionsScreen::choose(CommissionPick pick) {
    // The fixed periods need no question, so this path finishes without suspending.
    if (pick != CommissionPick::range) {
        m_flow->choose(pick, shopToday());
        co_return;
    }
    // One picker at a time: a second tap on the range chip while the first picker is open is
    // ignored.
    if (m_picking)
        co_return;
    QPointer<CommissionsScreen> self(this);
    m_picking = true;
    const std::optional<DateRange> range = co_await pickDateRange(this, m_flow->rangeSpec(shopToday()));
    // The screen can be closed while the picker is open; past this point members are used again.
    if (!self)
        co_return;
    // Cleared before looking at the answer, so that a cancelled picker also lets the chip work
    // next time. Cancelling leaves the flow, and with it the selected chip, unchanged.
    m_picking = false;
    if (!range)
        co_return;
    if (const std::optional<QString> refusal = m_flow->chooseRange(*range))
        showMessage(this, *refusal);
}

QCoro::Task<> CommissionsScreen::edit(int index) {
    // The index counts in the rows last drawn. It is checked here because nothing ties the caller
    // to that list's current length.
    if (!m_shown || index < 0 || index >= m_shown->size() || !loadedMembership(m_flow->container()))
        co_return;
    // A copy, since refresh() may replace m_shown while the dialog is open. The change then still
    // goes to the seller whose button was tapped, even if that index now holds someone else.
    const CommissionRow row = (*m_shown)[index];
    QPointer<CommissionsScreen> self(this);
    const QVariant typed =
        co_await openCommissionDialog(this, row.name, CommissionsFlow::percentText(row))->result();
    // Only a QString means that a percentage was submitted; a result of another type ends the edit
    // in silence.
    if (!self || typed.typeId() != QMetaType::QString)
        co_return;
    CommissionsFlow* flow = m_flow;
    const SalaryWriteOutcome outcome = co_await flow->setPercent(row, typed.toString());
    if (!self)
        co_return;
    // A saved change needs no message: the invalidated report reloads and the card is redrawn with
    // the new percentage.
    if (outcome.kind == SalaryWriteOutcome::Kind::Invalid)
        showMessage(this, outcome.message);
    else if (outcome.kind == SalaryWriteOutcome::Kind::Failed)
        showMessage(this, outcome.message, true);
}

SoftDialog* CommissionsScreen::share() {
    // Taken once, so the shared text and the WhatsApp link carry the same figures.
    const QString text = m_flow->summary();
    return openTextShare(this, m_flow->container(),
                         TextShare{QStringLiteral("Compartir resumen"), text,
                                   QStringLiteral("comisiones.txt"), whatsAppLink(text),
                                   QStringLiteral("Abrir en WhatsApp")});
}

// Can be called at any time and any number of times: it derives everything from the flow's current
// state. The block has a single value, so exactly one of loader, error and data is left visible.
void CommissionsScreen::refresh() {
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(kPicks[i] == m_flow->pick());
    m_periodLabel->setText(m_flow->period().label());
    const CommissionsFlow::Block block = m_flow->block();
    m_loader->setVisible(block == CommissionsFlow::Block::Loading);
    m_error->setVisible(block == CommissionsFlow::Block::Error);
    if (block == CommissionsFlow::Block::Error)
        m_error->setMessage(m_flow->errorText());
    m_data->setVisible(block == CommissionsFlow::Block::Data);
    // The old cards and m_shown stay in place while hidden, so if the same rows come back nothing
    // is rebuilt.
    if (block != CommissionsFlow::Block::Data)
        return;
    const QList<CommissionRow> rows = m_flow->rows();
    m_empty->setVisible(rows.isEmpty());
    m_report->setVisible(!rows.isEmpty());
    // Signals that leave the rows alone, such as a change of membership, stop here, and the cards
    // keep their focus and do not animate again. Before the first report m_shown has no value,
    // which differs even from an empty list. A field left out of CommissionRow's comparison would
    // not be redrawn when it changes.
    if (m_shown == rows)
        return;
    m_shown = rows;
    m_total->setText(Money::cup(commissionTotal(rows)));
    // The card's parent is the FadeSlideIn that sits in the layout, so deleting the parent removes
    // both. Deletion waits for the event loop, which lets a signal from a button inside an old
    // card finish first.
    for (QWidget* card : m_rows)
        card->parentWidget()->deleteLater();
    m_rows.clear();
    const AppTextTheme text = appTextTheme();
    QPointer<CommissionsScreen> self(this);
    for (int i = 0; i < rows.size(); ++i) {
        const CommissionRow& row = rows[i];
        auto* body = new QWidget;
        auto* line = new QHBoxLayout(body);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new TextBlock(row.name, withWeight(text.bodyLarge, 600)));
        auto* detail = new TextBlock(rowDetail(row), withSecondaryColor(text.bodySmall));
        detail->setObjectName(QStringLiteral("detail"));
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        auto* amount =
            new TextBlock(Money::cup(row.commissionCup), withWeight(text.bodyLarge, 700), 1, Qt::AlignRight);
        amount->setObjectName(QStringLiteral("commission"));
        line->addWidget(amount, 0, Qt::AlignVCenter);
        auto* editButton = new IconButton(kEdit, 20, QStringLiteral("Cambiar su porcentaje"));
        editButton->setObjectName(QStringLiteral("editPercent"));
        editButton->setAccessibleName(QStringLiteral("Cambiar su porcentaje de ") + row.name);
        // The position is captured by value and matches m_shown, which was set from the same rows
        // just above.
        connect(editButton, &QToolButton::clicked, this, [self, i] {
            if (self)
                fireAndForget(self->edit(i), lcSalaries(), QStringLiteral("changing a commission"));
        });
        line->addWidget(editButton, 0, Qt::AlignVCenter);
        auto* card = new KeyCard(body, {}, QMargins(16, 12, 12, 12), QMargins(), row.name);
        card->setObjectName(QStringLiteral("commissionRow"));
        m_rows << card;
        // The second argument grows with the row and stops at 8: row 3 passes 3, row 12 passes 8,
        // so a long list does not push it ever higher.
        m_rowsLayout->addWidget(new FadeSlideIn(card, std::min(i, 8)));
    }
    orderTabs();
}

} // namespace verallo
