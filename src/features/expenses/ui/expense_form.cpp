/*
 * Builds the expense form, ties its fields to an ExpenseFormFlow and shows it in a bottom sheet.
 * Typing and choosing go into the flow, and its changed() signal brings refresh(), which redraws
 * what depends on the state. Saving, leaving and picking a day are coroutines that may outlast the
 * form, so they hold QPointers and check them after each wait. openExpenseForm() starts it all and
 * waits for the sheet to close; its answer is the value the sheet was popped with.
 */
#include "features/expenses/ui/expense_form.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/date_range_picker.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/sheet_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/time/clock.h"
#include "features/reports/ui/period_selector.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kCalendar{0xE935};
// The position in this list is the segment's index, both when the form shows the currency and when
// one is chosen. The Tab order names segments 0 and 1 directly, so another currency has to be
// added there as well.
const QStringList kCurrencies{QStringLiteral("CUP"), QStringLiteral("USD")};

// The day in the device's own time zone. It is the starting day of a new expense and one of the
// days given to the date picker.
QDate deviceToday() {
    return appClock().now().toLocalTime().date();
}

// The "Fecha" row: tapped (or Space or Enter), it opens the date picker.
class DateRow : public FoldHeader {
public:
    // `shown` is an output: the row creates the label for the day and hands its pointer back, so
    // that the form can rewrite the text in refresh(). The label itself belongs to the row.
    DateRow(TextBlock*& shown, std::function<void()> onTap) : FoldHeader(12, std::move(onTap)) {
        setObjectName(QStringLiteral("dateRow"));
        const AppTextTheme text = appTextTheme();
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(10);
        auto* icon = new TextBlock(kCalendar.text(), TextStyle{VrIcons::font(20), AppColors::accent()});
        layout->addWidget(icon, 0, Qt::AlignVCenter);
        layout->addWidget(new TextBlock(QStringLiteral("Fecha"), text.bodyMedium), 1, Qt::AlignVCenter);
        shown = new TextBlock(QString(), withWeight(text.bodyMedium, 600), 1, Qt::AlignRight);
        shown->setObjectName(QStringLiteral("date"));
        layout->addWidget(shown, 0, Qt::AlignVCenter);
        // Icon and labels let the mouse through, so a tap on them reaches the row. This has to
        // follow the last addWidget(), as only children present by now are found.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The row opens a picker and folds nothing, so it reports no expanded state.
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }
};

} // namespace

// The order inside matters: the fields get their text before the signals are connected, the
// widgets refresh() touches are all created before it is called, and the Tab chain is set once
// every stop exists. The fields start without a parent and get one when their layout takes them
// in.
ExpenseForm::ExpenseForm(ProviderContainer& container, std::optional<Expense> editing, SoftDialog& dialog,
                         QWidget* parent)
    : QWidget(parent), m_flow(new ExpenseFormFlow(container, std::move(editing), deviceToday(), this)),
      m_dialog(dialog), m_amount(new QLineEdit), m_currency(new SegmentedChoice(kCurrencies)),
      m_description(new QLineEdit), m_notes(new QLineEdit) {
    setObjectName(QStringLiteral("expenseForm"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_title = new TextBlock(m_flow->title(), text.titleLarge);
    column->addWidget(m_title);

    m_amount->setObjectName(QStringLiteral("amount"));
    m_amount->setAccessibleName(QStringLiteral("Importe"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setText(m_flow->amountText());
    QFont large = text.headlineSmall.font;
    m_amount->setFont(large);
    m_currency->setObjectName(QStringLiteral("currency"));
    // indexOf() gives -1 for a currency not in the list; raising it to 0 keeps the index valid.
    m_currency->setSelected(int(std::max<qsizetype>(0, kCurrencies.indexOf(m_flow->currency()))));
    m_currency->setFixedWidth(140);
    for (int i = 0; i < kCurrencies.size(); ++i)
        m_currency->segment(i)->setAccessibleName(QStringLiteral("Moneda ") + kCurrencies[i]);
    auto* amountRow = new QWidget;
    auto* amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->setSpacing(8);
    amountLayout->addWidget(m_amount, 1);
    amountLayout->addWidget(m_currency, 0, Qt::AlignVCenter);
    column->addWidget(new LabeledField(QStringLiteral("Importe"), amountRow));

    m_description->setObjectName(QStringLiteral("description"));
    m_description->setAccessibleName(QStringLiteral("Concepto"));
    m_description->setPlaceholderText(QStringLiteral("Ej.: Flete del almacén"));
    // The field itself stops at 200 characters, whether typed or pasted.
    m_description->setMaxLength(ExpenseFormFlow::kDescriptionMax);
    m_description->setText(m_flow->description());
    column->addWidget(new LabeledField(QStringLiteral("Concepto"), m_description));

    column->addWidget(new TextBlock(QStringLiteral("Categoría"), withSecondaryColor(text.bodySmall)));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ExpenseCategory& category : ExpenseCategory::all()) {
        const QString id = category.id;
        // The tap only tells the flow; the selected look is set in refresh(). `id` is captured by
        // value because the callback runs long after this loop.
        auto* chip = new VrPill(
            category.label, category.id == m_flow->category(), [this, id] { m_flow->setCategory(id); },
            VrIcon{category.icon});
        chip->setIconColor(ThemeColor(QColor::fromRgb(category.colour)));
        chip->setObjectName(QStringLiteral("category:") + id);
        // Kept in the order of ExpenseCategory::all(), which refresh() relies on to pair chips
        // with categories by index.
        m_categories << chip;
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    m_goodsNote = new TextBlock(
        QStringLiteral("No se resta de la ganancia: la mercancía ya cuenta como costo cuando la vendes."),
        withSecondaryColor(text.bodySmall));
    m_goodsNote->setObjectName(QStringLiteral("goodsNote"));
    column->addWidget(m_goodsNote);

    QPointer<ExpenseForm> self(this);
    // Constructing the row also fills m_dateText, which refresh() writes to.
    m_dateRow = new DateRow(m_dateText, [self] {
        if (self)
            fireAndForget(self->pickDate(), lcApp(), QStringLiteral("picking an expense's day"));
    });
    static_cast<DateRow*>(m_dateRow)->setAccessibleLabel(QStringLiteral("Fecha"));
    column->addWidget(m_dateRow);

    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setAccessibleName(QStringLiteral("Observaciones (opcional)"));
    m_notes->setText(m_flow->notes());
    column->addWidget(new LabeledField(QStringLiteral("Observaciones (opcional)"), m_notes));

    m_save = new KeyButton(
        {.label = QStringLiteral("Guardar gasto"), .onPressed = [this] { save(); }, .expand = true});
    m_save->setObjectName(QStringLiteral("save"));
    column->addSpacing(4);
    column->addWidget(m_save);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    column->addWidget(m_cancel);

    // textEdited fires for the user's typing but not for setText(), so filling the fields above
    // does not count as an edit.
    connect(m_amount, &QLineEdit::textEdited, m_flow, &ExpenseFormFlow::setAmountText);
    connect(m_description, &QLineEdit::textEdited, m_flow, &ExpenseFormFlow::setDescription);
    connect(m_notes, &QLineEdit::textEdited, m_flow, &ExpenseFormFlow::setNotes);
    // An index outside the list falls back to the first currency, "CUP".
    connect(m_currency, &SegmentedChoice::chosen, this,
            [this](int index) { m_flow->setCurrency(kCurrencies.value(index, kCurrencies.first())); });
    connect(m_flow, &ExpenseFormFlow::changed, this, [this] { refresh(); });
    // Tab goes down the form as it is drawn; the fields made first would otherwise come first.
    QList<QWidget*> order{m_currency->segment(0), m_currency->segment(1), m_description};
    for (VrPill* chip : m_categories)
        order << chip;
    order << m_dateRow << m_notes << m_save << m_cancel;
    chainAfter(m_amount, order);
    // No signal has come yet, so the day, the goods note and the button states are drawn once by
    // hand.
    refresh();
}

// A correction opens with no field asked to take the focus; a new expense starts at the amount.
void ExpenseForm::focusFirstField() {
    if (!m_flow->isCorrection())
        m_amount->setFocus();
}

void ExpenseForm::refresh() {
    for (qsizetype i = 0; i < m_categories.size(); ++i)
        m_categories[i]->setSelected(ExpenseCategory::all()[i].id == m_flow->category());
    // isHidden() tells whether the note itself was hidden. isVisible() would also be false while
    // the sheet around it is not shown yet. It has to be read before setVisible() changes it.
    const bool wasShown = !m_goodsNote->isHidden();
    m_goodsNote->setVisible(m_flow->showsGoodsNote());
    m_dateText->setText(m_flow->dateText());
    m_save->setLoading(m_flow->isSaving());
    m_cancel->setEnabled(!m_flow->isSaving());
    // The sheet is fitted again only when the note came or went, since that changes the form's
    // height; ordinary typing leaves it alone.
    if (wasShown != m_flow->showsGoodsNote())
        fitSheetAround(this);
}

void ExpenseForm::keyPressEvent(QKeyEvent* event) {
    // Leaving goes through the change check; the sheet does not close by itself.
    if (event->key() == Qt::Key_Escape) {
        // Returning without the base call leaves the event accepted, so Escape goes no further up
        // to the sheet.
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Does nothing while a save runs, while the discard question is open or once the sheet is closing,
// so a second press cannot start a second flow.
void ExpenseForm::save() {
    if (m_flow->isSaving() || m_asking || m_dialog.isClosing())
        return;
    fireAndForget(saveFlow(), lcApp(), QStringLiteral("saving an expense"));
}

// Checks for itself although the button is disabled during a save, because Escape comes here
// without the button.
void ExpenseForm::cancel() {
    if (m_flow->isSaving() || m_asking || m_dialog.isClosing())
        return;
    fireAndForget(cancelFlow(), lcApp(), QStringLiteral("leaving the expense form"));
}

QCoro::Task<> ExpenseForm::saveFlow() {
    QPointer<ExpenseForm> self(this);
    QPointer<SoftDialog> dialog(&m_dialog);
    const ExpenseSaveOutcome outcome = co_await m_flow->save();
    // The form or the sheet may have gone during the save. Nothing of `this` may be touched before
    // this check, m_dialog included.
    if (!self || !dialog || dialog->isClosing())
        co_return;
    switch (outcome.kind) {
    case ExpenseSaveOutcome::Kind::Saved:
        // The `true` becomes the answer of openExpenseForm(). The other outcomes leave the sheet
        // open with what was typed.
        dialog->pop(true);
        break;
    case ExpenseSaveOutcome::Kind::Invalid:
        showMessage(this, outcome.message);
        break;
    case ExpenseSaveOutcome::Kind::Failed:
        showMessage(this, outcome.message, true);
        break;
    // The save already under way reports its own end, so this one stays silent.
    case ExpenseSaveOutcome::Kind::Busy:
        break;
    }
}

QCoro::Task<> ExpenseForm::cancelFlow() {
    QPointer<ExpenseForm> self(this);
    QPointer<SoftDialog> dialog(&m_dialog);
    if (m_flow->hasChanges()) {
        // Set while the question is open, so that save() and cancel() return early. It is cleared
        // only after `self` is checked, as the form may be gone by then. A form without changes
        // skips the question.
        m_asking = true;
        const bool leave = co_await confirmDiscard(this);
        if (!self)
            co_return;
        m_asking = false;
        if (!leave)
            co_return;
    }
    // Checked again because the sheet may have closed while the question was open.
    if (dialog && !dialog->isClosing())
        dialog->pop();
}

QCoro::Task<> ExpenseForm::pickDate() {
    // The day cannot be changed while a save is running.
    if (m_flow->isSaving())
        co_return;
    QPointer<ExpenseForm> self(this);
    // The namespace is needed: inside the class, plain pickDate would name this method and not the
    // free function. No picked day leaves the form's day as it was.
    const std::optional<QDate> picked =
        co_await verallo::pickDate(this, DatePickSpec{kFirstPickableDay, deviceToday(), m_flow->date(),
                                                      QStringLiteral("Fecha del gasto")});
    if (self && picked)
        m_flow->setDate(*picked);
}

// `container` is kept by pointer in the form's builder and by the form, so it must outlive the
// sheet. `editing` is copied, and none opens the form for a new expense.
QCoro::Task<bool> openExpenseForm(QWidget* context, ProviderContainer& container,
                                  std::optional<Expense> editing) {
    ProviderContainer* scope = &container;
    SoftDialog* dialog = openSoftDialog(
        context,
        [scope, editing](SoftDialog& opened) -> QWidget* {
            auto* form = new ExpenseForm(*scope, editing, opened);
            QWidget* card = sheetCard([form](QVBoxLayout* column) { column->addWidget(form); }, 460);
            // Asked for once the form sits in its card: a focus asked for before it had a parent is lost.
            form->focusFirstField();
            return card;
        },
        false);
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    // Waits here until the sheet closes, however that happens.
    const QVariant closed = co_await dialog->result();
    // An invalid QVariant reads as false, so a closing that carries no value does not pass for a
    // save.
    co_return closed.toBool();
}

} // namespace verallo
