/*
 * Lists the team's fixed salaries as cards and starts editing, paying and the payment history from
 * them. SalarySectionFlow holds the state and does the writes; its changed signal runs refresh(),
 * which rebuilds the cards when the rows differ. Card handlers carry an index into m_shown, the
 * rows the cards were built from. Edit and pay open a dialog over a shared form, and a detached
 * coroutine waits for it to close and then saves. As the section may be destroyed during a wait,
 * those coroutines check a QPointer before touching it again.
 */
#include "features/team/ui/salary_section.h"

#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/team/ui/reminder_tips.h"
#include "features/team/ui/salary_dialogs.h"
#include "features/team/ui/salary_history_sheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kPencil{0xE3C9};

// Later has no colour of its own and takes the secondary label's, like the less important text.
ThemeColor dueColor(SalaryDue due) {
    switch (due) {
    case SalaryDue::Late:
        return AppColors::danger();
    case SalaryDue::Soon:
        return AppColors::warning();
    case SalaryDue::Later:
        break;
    }
    return AppColors::secondaryLabel();
}

} // namespace

SalarySection::SalarySection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_flow(new SalarySectionFlow(container, this)), m_tips(new ReminderTips(container)),
      m_loader(new VeralloLoader(VeralloSize::Medium)) {
    setObjectName(QStringLiteral("salarySection"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new TextBlock(QStringLiteral("Salario fijo"), text.titleMedium));
    column->addWidget(m_tips);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_errorText = new TextBlock(QString(), text.bodyMedium);
    m_errorText->setObjectName(QStringLiteral("salaryError"));
    m_errorCard = new KeyCard(m_errorText, {}, QMargins(16, 14, 16, 14), QMargins());
    column->addWidget(m_errorCard);
    auto* cards = new QWidget;
    m_cardsLayout = new QVBoxLayout(cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(10);
    column->addWidget(cards);
    // Connected before the first refresh(), which comes last because it needs the loader, the
    // error card and the cards layout.
    connect(m_flow, &SalarySectionFlow::changed, this, [this] { refresh(); });
    refresh();
}

// Looks in m_shown and not in the flow's current rows, so an index held by a card means the member
// that card shows. The row is returned as a copy and stays valid if a refresh replaces the list
// during a wait.
std::optional<SalaryStatus> SalarySection::rowAt(int index) const {
    if (!m_shown || index < 0 || index >= m_shown->size())
        return std::nullopt;
    return (*m_shown)[index];
}

void SalarySection::refresh() {
    const SalarySectionFlow::Content content = m_flow->content();
    m_loader->setVisible(content == SalarySectionFlow::Content::Loading);
    m_errorCard->setVisible(content == SalarySectionFlow::Content::Error);
    m_errorText->setText(m_flow->errorText());
    // While loading or after an error the cards already built and m_shown stay as they are, so the
    // same list coming back needs no rebuild.
    if (content != SalarySectionFlow::Content::List)
        return;
    const QList<SalaryStatus> rows = m_flow->rows();
    if (m_shown == rows)
        return;
    m_shown = rows;
    // The parent is the FadeSlideIn that wraps the card below; deleting the card alone would leave
    // its wrapper in the layout. Deferred deletion also lets a click handler of an old card finish
    // first.
    for (KeyCard* card : m_cards)
        card->parentWidget()->deleteLater();
    m_cards.clear();
    const AppTextTheme text = appTextTheme();
    QPointer<SalarySection> self(this);
    for (int i = 0; i < rows.size(); ++i) {
        const SalaryCard shown = SalarySectionFlow::cardOf(rows[i]);
        auto* body = new QWidget;
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->addWidget(new TextBlock(shown.name, withWeight(text.bodyLarge, 600)), 1);
        auto* pencil = new IconButton(kPencil, 20, QStringLiteral("Cambiar su salario"));
        pencil->setObjectName(QStringLiteral("editSalary"));
        pencil->setAccessibleName(QStringLiteral("Cambiar su salario"));
        // Capturing the index is enough because a changed list replaces the cards along with their
        // handlers.
        connect(pencil, &QToolButton::clicked, this, [this, i] { edit(i); });
        top->addWidget(pencil, 0, Qt::AlignTop);
        layout->addLayout(top);
        if (!shown.hasSalary) {
            layout->addWidget(new TextBlock(QStringLiteral("Sin salario fijo. Toca el lápiz para ponerlo."),
                                            withSecondaryColor(text.bodyMedium)));
        } else {
            layout->addWidget(new TextBlock(shown.amountLine, text.bodyMedium));
            auto* next =
                new TextBlock(shown.nextLine, withColor(withWeight(text.bodyMedium, shown.strong ? 600 : 400),
                                                        dueColor(shown.due)));
            next->setObjectName(QStringLiteral("nextPay"));
            layout->addWidget(next);
            if (!shown.commissionLine.isEmpty())
                layout->addWidget(new TextBlock(shown.commissionLine, withSecondaryColor(text.bodyMedium)));
            auto* buttons = new QHBoxLayout;
            buttons->setSpacing(8);
            auto* payments = new KeyButton({.label = QStringLiteral("Pagos"),
                                            .onPressed = [this, i] { history(i); },
                                            .variant = KeyVariant::Secondary});
            payments->setObjectName(QStringLiteral("payments"));
            auto* register_ =
                new KeyButton({.label = QStringLiteral("Registrar pago"), .onPressed = [self, i] {
                                   // The section and index go in as parameters, not captures: a
                                   // coroutine copies its parameters into its own frame, while the
                                   // captures of a temporary lambda would be gone after the first
                                   // suspension.
                                   if (self)
                                       fireAndForget(
                                           [](QPointer<SalarySection> section, int index) -> QCoro::Task<> {
                                               if (section)
                                                   co_await section->pay(index);
                                           }(self, i),
                                           lcSalaries(), QStringLiteral("opening a salary payment"));
                               }});
            register_->setObjectName(QStringLiteral("pay"));
            buttons->addWidget(payments);
            buttons->addWidget(register_);
            buttons->addStretch(1);
            layout->addSpacing(4);
            layout->addLayout(buttons);
        }
        const bool withSalary = shown.hasSalary;
        // A tap on the card opens the history when there is a salary and the edit dialog when
        // there is none. The flag is copied because `shown` ends with this turn of the loop.
        auto* card = new KeyCard(
            body,
            [this, i, withSalary] {
                if (withSalary)
                    history(i);
                else
                    edit(i);
            },
            QMargins(16, 14, 16, 14), QMargins(), shown.name);
        card->setObjectName(QStringLiteral("member"));
        m_cards << card;
        // The step passed on stops growing at 8, so in a list of twenty the ninth card and those
        // after it get the same value.
        m_cardsLayout->addWidget(new FadeSlideIn(card, std::min(i, 8)));
    }
    // Reached only after a rebuild; refreshes that leave the cards alone don't emit it.
    emit cardsChanged();
}

// Null when the index has no row or no membership is loaded. Otherwise the dialog is returned at
// once, while finishEdit() goes on in the background; both share the form, so what is typed is
// there to read after the dialog closes.
SoftDialog* SalarySection::edit(int index) {
    const std::optional<SalaryStatus> row = rowAt(index);
    if (!row || !loadedMembership(m_flow->container()))
        return nullptr;
    auto form = std::make_shared<SalaryEditForm>(m_flow->editForm(*row));
    SoftDialog* dialog = openSalaryEditDialog(this, form);
    fireAndForget(finishEdit(dialog, form), lcSalaries(), QStringLiteral("saving a salary"));
    return dialog;
}

QCoro::Task<> SalarySection::finishEdit(SoftDialog* dialog, std::shared_ptr<SalaryEditForm> form) {
    QPointer<SalarySection> self(this);
    const QVariant closed = co_await dialog->result();
    // Anything but an explicit true, such as a cancelled dialog, ends here with nothing saved.
    if (!self || closed != QVariant(true))
        co_return;
    SalarySectionFlow* flow = m_flow;
    // The form passed by reference stays alive through this wait because the coroutine holds its
    // own shared pointer to it.
    const SalaryWriteOutcome outcome = co_await flow->saveSalary(*form);
    if (!self)
        co_return;
    // A refused input and a failed write both show a message, the failure with the extra flag;
    // other outcomes show nothing.
    if (outcome.kind == SalaryWriteOutcome::Kind::Invalid)
        showMessage(this, outcome.message);
    else if (outcome.kind == SalaryWriteOutcome::Kind::Failed)
        showMessage(this, outcome.message, true);
}

// Unlike edit(), this waits for the flow to prepare the form before a dialog exists, so the
// section can vanish in between. The result is null then, and also when the index has no row or no
// form comes back.
QCoro::Task<SoftDialog*> SalarySection::pay(int index) {
    const std::optional<SalaryStatus> row = rowAt(index);
    if (!row)
        co_return nullptr;
    QPointer<SalarySection> self(this);
    SalarySectionFlow* flow = m_flow;
    std::optional<SalaryPayForm> prepared = co_await flow->payForm(*row);
    if (!self || !prepared)
        co_return nullptr;
    auto form = std::make_shared<SalaryPayForm>(std::move(*prepared));
    SoftDialog* dialog = openSalaryPayDialog(this, form);
    fireAndForget(finishPay(dialog, form), lcSalaries(), QStringLiteral("registering a salary payment"));
    co_return dialog;
}

QCoro::Task<> SalarySection::finishPay(SoftDialog* dialog, std::shared_ptr<SalaryPayForm> form) {
    QPointer<SalarySection> self(this);
    const QVariant closed = co_await dialog->result();
    if (!self || closed != QVariant(true))
        co_return;
    SalarySectionFlow* flow = m_flow;
    const SalaryWriteOutcome outcome = co_await flow->pay(*form);
    // Goes by the message and not by the kind of outcome: whatever text the flow returns is shown,
    // and an empty one shows nothing.
    if (self && !outcome.message.isEmpty())
        showMessage(this, outcome.message);
}

// Hands the sheet a copy of the row, so the open history keeps its member when the cards are
// rebuilt.
SoftDialog* SalarySection::history(int index) {
    const std::optional<SalaryStatus> row = rowAt(index);
    if (!row)
        return nullptr;
    return openSalaryHistory(this, m_flow->container(), *row);
}

} // namespace verallo
