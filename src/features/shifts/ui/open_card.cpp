/*
 * Shows a running shift and starts the actions on it: cash moves and the closing. The state lives
 * in OpenCardFlow, and refresh() copies it into the widgets whenever a watched provider changes or
 * the flow emits changed(). The buttons start coroutines through fireAndForget, so these hold the
 * card by QPointer and look at it again after their co_await. While a closing is under way,
 * CardQuestions is the flow's way back to the screen, for the warning dialog and the counting
 * sheet.
 */
#include "features/shifts/ui/open_card.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/celebrations.h"
#include "app/ui/dialog_card.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/shifts/data/shift_summary.h"
#include "features/shifts/ui/cash_move_sheet.h"
#include "features/shifts/ui/close_sheet.h"
#include "features/shifts/ui/open_card_flow.h"
#include "features/shifts/ui/shift_icons.h"
#include "features/shifts/ui/shift_widgets.h"
#include "features/shifts/ui/summary_dialogs.h"
#include "features/shifts/ui/summary_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Card width from which the two cash move buttons share a row: at 480 they sit side by side, at
// 479 one is over the other.
constexpr int kSideBySideFrom = 480;

const QString kOfflineSummary = QStringLiteral("Sin conexión: el resumen aparecerá al volver internet.");
const QString kClosedOffline =
    QStringLiteral("Turno terminado. Sin conexión: el cuadre se calculará al volver internet.");

QString sinceText(const ShiftInfo& shift) {
    return QStringLiteral("Desde ") + shiftClock(shift.startedAt) + QStringLiteral(" · fondo ") +
           fundText(shift);
}

// The warning before closing with sales still on the device, and the closing sheet.
class CardQuestions : public CloseQuestions {
public:
    explicit CardQuestions(QWidget* context) : m_context(context) {}

    QCoro::Task<bool> closeWithUnsentSales(int count) override {
        QPointer<QWidget> context = m_context;
        const QVariant answer = co_await showSoftDialog(context, [count](SoftDialog& dialog) -> QWidget* {
            QVBoxLayout* column = nullptr;
            auto* card = DialogCard::withColumn(360, column);
            const AppTextTheme text = appTextTheme();
            column->addWidget(new TextBlock(QStringLiteral("Hay ventas sin enviar"), text.titleLarge));
            column->addWidget(new TextBlock(unsentSalesWarning(count), text.bodyMedium));
            auto* wait = new QPushButton(QStringLiteral("Esperar"));
            wait->setObjectName(QStringLiteral("wait"));
            wait->setProperty("variant", QStringLiteral("text"));
            auto* anyway = new KeyButton({.label = QStringLiteral("Terminar igual"), .compact = true});
            anyway->setObjectName(QStringLiteral("closeAnyway"));
            // The handlers hold the dialog through a guarded pointer, so a press that comes once
            // it is gone does nothing. The value given to pop() is the answer read after the
            // co_await.
            QPointer<SoftDialog> guarded(&dialog);
            QObject::connect(wait, &QPushButton::clicked, &dialog, [guarded] {
                if (guarded)
                    guarded->pop(false);
            });
            anyway->setOnPressed([guarded] {
                if (guarded)
                    guarded->pop(true);
            });
            auto* buttons = new QHBoxLayout;
            buttons->setSpacing(8);
            buttons->addStretch();
            buttons->addWidget(wait);
            buttons->addWidget(anyway);
            column->addLayout(buttons);
            return card;
        });
        // An empty QVariant converts to false, so only an explicit true lets the closing go on
        // with sales unsent.
        co_return answer.toBool();
    }

    QCoro::Task<std::optional<ClosingCount>> closingCount(QStringList codes) override {
        return askClosingCount(m_context, std::move(codes));
    }

private:
    // Becomes null when the card is destroyed, where a plain pointer would dangle across the waits
    // of the closing flow.
    QPointer<QWidget> m_context;
};

// Runs one closing and shows how it ended. The questions object lives in this coroutine's frame,
// so the reference the flow holds stays valid until close() completes. The flow is a child of the
// card and is used only to make the call; after the wait only the card, once checked, and the
// container are touched.
QCoro::Task<> runClose(QPointer<OpenCard> card, OpenCardFlow* flow, ProviderContainer* container) {
    CardQuestions questions(card);
    const CloseOutcome outcome = co_await flow->close(questions);
    if (!card)
        co_return;
    switch (outcome.kind) {
    case CloseOutcome::Kind::Queued:
        showMessage(card, kClosedOffline);
        break;
    case CloseOutcome::Kind::Closed:
        celebrate(card, CelebrationLevel::Small);
        // The flow reports Closed only together with a summary, so the dereference holds. A queued
        // closing has none and takes the case above.
        showClosedShiftSummary(card, *container, *outcome.summary);
        break;
    case CloseOutcome::Kind::Failed:
        showMessage(card, outcome.message, true);
        break;
    // Nothing to tell: the closing was stopped before anything was sent, or another run is under
    // way and reports its own end.
    case CloseOutcome::Kind::Cancelled:
    case CloseOutcome::Kind::Busy:
        break;
    }
}

// The kind is taken by value, so the frame keeps its own copy after addMove() has returned. A
// recorded move changes the figures of the shift, hence the reload; a dismissed or refused one
// leaves the summary as it is.
QCoro::Task<> runMove(QPointer<OpenCard> card, ProviderContainer* container, QString kind) {
    const bool recorded = co_await addCashMove(card, *container, kind);
    if (recorded && card)
        card->flow()->reloadLive();
}

} // namespace

OpenCard::OpenCard(ProviderContainer& container, ShiftInfo shift, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }),
      m_flow(new OpenCardFlow(container, shift, this)) {
    setObjectName(QStringLiteral("openCard"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const AppTextTheme text = appTextTheme();

    column->addLayout(
        cardHeading(shift_icons::schedule, AppColors::success(), QStringLiteral("Turno en curso")));
    const TextStyle secondary = withSecondaryColor(text.bodyMedium);
    m_since = new TextBlock(sinceText(shift), secondary);
    m_since->setObjectName(QStringLiteral("since"));
    column->addWidget(m_since);

    m_progress = new QProgressBar;
    // A range of 0 to 0 makes the bar a busy indicator, as the load has no measurable progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    auto* progressBox = new QWidget;
    auto* progressLayout = new QVBoxLayout(progressBox);
    progressLayout->setContentsMargins(0, 8, 0, 8);
    progressLayout->addWidget(m_progress);
    progressLayout->addStretch();
    m_offline = new TextBlock(kOfflineSummary, secondary);
    m_offline->setObjectName(QStringLiteral("summaryOffline"));
    // Starts on an empty object as a placeholder; refresh() keeps it hidden until the flow is
    // Ready and fills it then.
    m_summary = new SummaryView(container, Json::object(), true);
    m_progressBox = progressBox;
    column->addWidget(progressBox);
    column->addWidget(m_offline);
    column->addWidget(m_summary);

    // A plain QBoxLayout and not a QHBoxLayout member, because resizeEvent() turns its direction.
    m_moveButtons = new QBoxLayout(QBoxLayout::LeftToRight);
    QBoxLayout* buttons = m_moveButtons;
    buttons->setSpacing(8);
    m_expense = new KeyButton({.label = QStringLiteral("Anotar gasto"),
                               .onPressed = [this] { addMove(QStringLiteral("out")); },
                               .icon = shift_icons::moneyOut,
                               .variant = KeyVariant::Secondary,
                               .expand = true});
    m_expense->setObjectName(QStringLiteral("expense"));
    m_cashIn = new KeyButton({.label = QStringLiteral("Entrada de caja"),
                              .onPressed = [this] { addMove(QStringLiteral("in")); },
                              .icon = shift_icons::moneyIn,
                              .variant = KeyVariant::Secondary,
                              .expand = true});
    m_cashIn->setObjectName(QStringLiteral("cashIn"));
    buttons->addWidget(m_expense, 1);
    buttons->addWidget(m_cashIn, 1);
    column->addLayout(buttons);

    m_moves = new MovesList(container, shift.id);
    column->addWidget(m_moves);

    m_close = new KeyButton({.label = QStringLiteral("Terminar turno y cuadrar caja"),
                             .onPressed = [this] { closeShift(); },
                             .icon = shift_icons::flag,
                             .expand = true});
    m_close->setObjectName(QStringLiteral("closeShift"));
    column->addSpacing(4);
    column->addWidget(m_close);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new KeyCard(body, {}, QMargins(18, 18, 18, 18), QMargins(16, 0, 16, 12)));
    // The flow already emitted changed() in its own constructor, before this connection existed,
    // so that first state is picked up by the refresh() below. That call must stay last: it uses
    // the widgets made above and registers the providers to watch.
    connect(m_flow, &OpenCardFlow::changed, this, [this] { m_watch.scheduleUpdate(); });
    refresh();
}

void OpenCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Side by side while both labels fit, one over the other on a narrow card.
    m_moveButtons->setDirection(width() >= kSideBySideFrom ? QBoxLayout::LeftToRight
                                                           : QBoxLayout::TopToBottom);
}

// The text and the id are taken from the shift before it is moved into the flow; moving it first
// would leave them reading an emptied value. The flow then loads the summary again, even for the
// same shift.
void OpenCard::setShift(ShiftInfo shift) {
    m_since->setText(sinceText(shift));
    m_moves->setShiftId(shift.id);
    m_flow->setShift(std::move(shift));
}

// Brings the widgets in line with the flow. The two watched values are not used here:
// canWithdraw() reads the same providers without subscribing, so without these calls the expense
// button would not follow a change of role or configuration.
void OpenCard::refresh() {
    m_watch.watch(membershipProvider);
    m_watch.watch(paymentConfigProvider);
    const OpenCardFlow::Live live = m_flow->live();
    if (live == OpenCardFlow::Live::Ready)
        m_summary->setSummary(*m_flow->summary(), true);
    // Loading, Offline and Ready exclude each other, so exactly one of the progress bar, the
    // offline note and the summary is visible.
    m_progressBox->setVisible(live == OpenCardFlow::Live::Loading);
    m_offline->setVisible(live == OpenCardFlow::Live::Offline);
    m_summary->setVisible(live == OpenCardFlow::Live::Ready);
    m_expense->setVisible(m_flow->canWithdraw());
    m_close->setLoading(m_flow->isClosing());
}

void OpenCard::closeShift() {
    // The flow would answer Busy to a second run anyway; stopping here spares starting a coroutine
    // for it.
    if (m_flow->isClosing())
        return;
    fireAndForget(runClose(this, m_flow, &m_watch.container()), lcApp(), QStringLiteral("closing the shift"));
}

void OpenCard::addMove(const QString& kind) {
    fireAndForget(runMove(this, &m_watch.container(), kind), lcApp(),
                  QStringLiteral("recording a cash move"));
}

} // namespace verallo
