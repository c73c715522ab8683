/*
 * Lets the user choose how much of each line of a sale comes back, and sends that return. The
 * ReturnFlow holds the choices, the note and the sending state; the buttons only ask it for a
 * change, and its `changed` signal leads to refresh, which copies the state back into the widgets.
 * save awaits the flow and either emits `saved`, on which the dialog of openReturnSheet closes
 * with true, or shows a message and leaves the sheet open. The flow is shared with
 * registerReturnFor, which can therefore still learn the outcome after the sheet is gone.
 */
#include "features/sales/ui/return_sheet.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/dialog_card.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "features/sales/ui/history_icons.h"
#include "features/sales/ui/sale_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr int kSheetWidth = 420;
constexpr int kQuantityWidth = 44;
constexpr int kLinesHeight = 320;

// Object name of a line's widget, by which refresh and the accessors find it again: "plus:" and
// the id "a7" give "plus:a7". Item ids must differ within a sale, or two rows would answer to one
// name.
QString lineName(const QString& prefix, const QString& itemId) {
    return prefix + itemId;
}

} // namespace

ReturnSheet::ReturnSheet(std::shared_ptr<ReturnFlow> flow, QWidget* parent)
    : QWidget(parent), m_flow(std::move(flow)) {
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        plainLabel(QStringLiteral("Devolución · venta N.º ") + m_flow->sale().numberText(), text.titleLarge));
    column->addWidget(
        plainLabel(QStringLiteral("Elige cuántas unidades devuelve el cliente. Vuelven al inventario."),
                   withSecondaryColor(text.bodyMedium)));

    auto* lines = new QWidget;
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 4, 0);
    linesColumn->setSpacing(12);
    for (const SaleItemRow& item : m_flow->items()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(plainLabel(item.name, withWeight(text.bodyMedium, 600)));
        names->addWidget(plainLabel(QStringLiteral("Puede devolver hasta ") + Money::qty(item.left()),
                                    withSecondaryColor(text.bodySmall)));
        row->addLayout(names, 1);
        auto* minus = new IconButton(history_icons::minus, 22, QStringLiteral("Uno menos de ") + item.name);
        minus->setObjectName(lineName(QStringLiteral("minus:"), item.id));
        minus->setFixedSize(44, 44);
        auto* quantity =
            new AnimatedValueText(QStringLiteral("0"), withWeight(text.titleMedium, 700), Qt::AlignCenter);
        quantity->setObjectName(lineName(QStringLiteral("quantity:"), item.id));
        quantity->setFixedWidth(kQuantityWidth);
        auto* plus = new IconButton(history_icons::plus, 22, QStringLiteral("Uno más de ") + item.name);
        plus->setObjectName(lineName(QStringLiteral("plus:"), item.id));
        plus->setFixedSize(44, 44);
        row->addWidget(minus, 0, Qt::AlignVCenter);
        row->addWidget(quantity, 0, Qt::AlignVCenter);
        row->addWidget(plus, 0, Qt::AlignVCenter);
        linesColumn->addLayout(row);
        // A copy for the handlers, which run long after the loop's `item` reference has ended.
        const QString id = item.id;
        connect(minus, &QToolButton::clicked, this, [this, id] { m_flow->decrease(id); });
        connect(plus, &QToolButton::clicked, this, [this, id] { m_flow->increase(id); });
    }
    m_lines = verticalScroll(lines);
    makeTransparent(m_lines);
    m_lines->setMaximumHeight(kLinesHeight);
    column->addWidget(m_lines, 1);

    QLabel* noteLabel = plainLabel(QStringLiteral("Motivo (opcional)"), withWeight(text.bodySmall, 600));
    m_note = new QLineEdit;
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setPlaceholderText(QStringLiteral("Ej.: producto defectuoso"));
    m_note->setAccessibleName(QStringLiteral("Motivo (opcional)"));
    // A return that comes back unfinished brings its note.
    m_note->setText(m_flow->note());
    noteLabel->setBuddy(m_note);
    column->addWidget(noteLabel);
    column->addWidget(m_note);
    // Connected after the text was set, so filling in the flow's own note is not reported back to
    // it as an edit.
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString& note) { m_flow->setNote(note); });

    m_save = new KeyButton(
        KeyButtonSpec{QStringLiteral("Registrar devolución"),
                      [this] { fireAndForget(save(), lcApp(), QStringLiteral("registering a return")); },
                      {},
                      KeyVariant::Primary,
                      false,
                      true});
    m_save->setObjectName(QStringLiteral("save"));
    column->addWidget(m_save);

    // With `this` as the context the connection ends with the sheet, while the flow may live on
    // and still emit.
    connect(m_flow.get(), &ReturnFlow::changed, this, [this] { refresh(); });
    // Brings the new rows, which start at "0", and their buttons in line with the flow before its
    // first signal.
    refresh();
}

IconButton* ReturnSheet::plusButton(const QString& itemId) const {
    return findChild<IconButton*>(lineName(QStringLiteral("plus:"), itemId));
}

IconButton* ReturnSheet::minusButton(const QString& itemId) const {
    return findChild<IconButton*>(lineName(QStringLiteral("minus:"), itemId));
}

// Empty when no line has this id; plusButton and minusButton return null then.
QString ReturnSheet::quantityText(const QString& itemId) const {
    auto* quantity = findChild<AnimatedValueText*>(lineName(QStringLiteral("quantity:"), itemId));
    return quantity ? quantity->text() : QString();
}

// The height of wrapped names depends on the width, so it is worked out again at each new size.
void ReturnSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitLines();
}

void ReturnSheet::fitLines() {
    QWidget* lines = m_lines->widget();
    // The area's own size hint is the lines' at their widest: names wrapped in a narrow window are taller.
    const int wrapped = lines->hasHeightForWidth() ? lines->heightForWidth(width()) : -1;
    // Names that wrap to 180 px ask for 180; at 500 they ask for 320 and the rest scrolls. Without
    // a height for the width, the size hint is used.
    m_lines->setMinimumHeight(std::min(wrapped > 0 ? wrapped : lines->sizeHint().height(), kLinesHeight));
}

// Each item the flow lists must have had its row built in the constructor: the buttons are used
// here without a null check. The note field is left alone, so a change signalled during typing
// does not move its cursor.
void ReturnSheet::refresh() {
    for (const SaleItemRow& item : m_flow->items()) {
        if (auto* quantity = findChild<AnimatedValueText*>(lineName(QStringLiteral("quantity:"), item.id)))
            quantity->setText(Money::qty(m_flow->chosen(item.id)));
        plusButton(item.id)->setEnabled(m_flow->canIncrease(item.id));
        minusButton(item.id)->setEnabled(m_flow->canDecrease(item.id));
    }
    m_save->setLoading(m_flow->isSaving());
}

// A coroutine that the sheet may not survive: it can be closed and deleted while the send is
// awaited. After the co_await no member may be touched before `self` has been checked.
QCoro::Task<> ReturnSheet::save() {
    QPointer<ReturnSheet> self(this);
    // What the last attempt said is over once the user tries again; an error bar would otherwise stay above
    // this attempt's outcome until closed.
    if (!m_flow->isSaving())
        clearMessages(this);
    // The flow outlives the sheet for as long as its send runs.
    const std::shared_ptr<ReturnFlow> flow = m_flow;
    const ReturnOutcome outcome = co_await flow->save();
    if (!self)
        co_return;
    // Only Saved leads to closing, through the signal. After NothingChosen or Failed the user can
    // correct the choice or press again, and Busy adds no message of its own.
    switch (outcome.kind) {
    case ReturnOutcome::Kind::Saved:
        emit saved();
        break;
    case ReturnOutcome::Kind::NothingChosen:
        showMessage(this, outcome.message);
        break;
    case ReturnOutcome::Kind::Failed:
        showMessage(this, outcome.message, true);
        break;
    case ReturnOutcome::Kind::Busy:
        break;
    }
}

SoftDialog* openReturnSheet(QWidget* context, std::shared_ptr<ReturnFlow> flow) {
    // The lambda holds its own share of the flow, as the builder passes it on to the sheet.
    return openSoftDialog(context, [flow](SoftDialog& dialog) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kSheetWidth, column);
        auto* sheet = new ReturnSheet(flow);
        column->addWidget(sheet);
        // `saved` may arrive when the dialog is already on its way out; it is not popped a second
        // time then.
        QObject::connect(sheet, &ReturnSheet::saved, &dialog, [&dialog] {
            if (!dialog.isClosing())
                dialog.pop(true);
        });
        return card;
    });
}

// Owns a share of the flow in its own frame, so the flow outlasts the dialog until the answer is
// known. `context` is used only before the first suspension and need not live longer.
QCoro::Task<bool> registerReturnFor(QWidget* context, ProviderContainer& container, SaleRow sale) {
    auto flow = std::make_shared<ReturnFlow>(container, std::move(sale));
    // A result that carries no value turns into false, so any closing without true goes on to ask
    // the flow.
    const QVariant value = co_await openReturnSheet(context, flow)->result();
    if (value.toBool())
        co_return true;
    // Closed while its send ran: the server may still record the return, which must then show.
    co_return co_await flow->settled();
}

} // namespace verallo
