/*
 * Holds what the user enters in the expense form, checks it and saves it. The constructor fills
 * the fields from the expense being corrected or from defaults, the setters change them and emit
 * `changed`, and `save` goes through `problem` before it builds a draft for the saver. The amount
 * stays as typed text until it is checked and saved.
 */
#include "features/expenses/data/expense_form_flow.h"

#include "app/errors/friendly_error.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/time/spanish_dates.h"

#include <QPointer>

namespace verallo {

namespace {

// A control character that is not normally typed keeps the joined fields apart: without it "ab" +
// "c" and "a" + "bc" would give the same key.
const QChar kKeySeparator(0x0001);

} // namespace

ExpenseFormFlow::ExpenseFormFlow(ProviderContainer& container, std::optional<Expense> editing, QDate today,
                                 QObject* parent)
    : QObject(parent), m_container(container), m_editing(std::move(editing)) {
    if (m_editing) {
        m_amountText = Money::qty(m_editing->amount);
        m_description = m_editing->description;
        m_notes = m_editing->notes.value_or(QString());
        m_category = m_editing->category;
        m_currency = m_editing->currency;
        m_date = m_editing->date;
    } else {
        m_category = kGoodsCategory;
        m_currency = QStringLiteral("CUP");
        m_date = today;
    }
    // Must come after all the fields are filled, or an untouched form would not match its own
    // starting key.
    m_startKey = contentKey();
}

QString ExpenseFormFlow::title() const {
    return isCorrection() ? QStringLiteral("Corregir gasto") : QStringLiteral("Nuevo gasto");
}

QString ExpenseFormFlow::savedMessage() const {
    return isCorrection() ? QStringLiteral("Gasto corregido") : QStringLiteral("Gasto registrado");
}

QString ExpenseFormFlow::dateText() const {
    return spanishShortWeekdayName(m_date.dayOfWeek()) + QLatin1Char(' ') + QString::number(m_date.day()) +
           QStringLiteral(" de ") + spanishShortMonthName(m_date.month());
}

void ExpenseFormFlow::setAmountText(const QString& text) {
    m_amountText = text;
    emit changed();
}

void ExpenseFormFlow::setDescription(const QString& text) {
    // Longer text is cut without a message; the limit counts UTF-16 units, so an emoji usually
    // takes two or more.
    m_description = text.left(kDescriptionMax);
    emit changed();
}

void ExpenseFormFlow::setNotes(const QString& text) {
    m_notes = text;
    emit changed();
}

void ExpenseFormFlow::setCategory(const QString& id) {
    m_category = id;
    emit changed();
}

void ExpenseFormFlow::setCurrency(const QString& currency) {
    m_currency = currency;
    emit changed();
}

void ExpenseFormFlow::setDate(const QDate& date) {
    // An invalid date is ignored and the earlier one stays, so `m_date` does not lose a valid
    // value; `changed` is emitted either way.
    if (date.isValid())
        m_date = date;
    emit changed();
}

// The key compares text, not meaning: "5" and "5.0" give different keys although the amount is the
// same.
QString ExpenseFormFlow::contentKey() const {
    return QStringList{m_description, m_amountText,
                       m_notes,       m_category,
                       m_currency,    m_date.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000")}
        .join(kKeySeparator);
}

std::optional<QString> ExpenseFormFlow::problem() const {
    if (m_description.trimmed().isEmpty())
        return QStringLiteral("Escribe el concepto (por ejemplo: «Flete del almacén»).");
    const std::optional<Decimal> amount = Money::tryParseAmount(m_amountText);
    // The rounded amount is what gets saved, so an amount above zero that rounds to zero is
    // refused too.
    if (!amount || *amount <= Decimal(0) || Money::round(*amount) <= Decimal(0))
        return QStringLiteral("Escribe un importe mayor que cero.");
    return std::nullopt;
}

QCoro::Task<ExpenseSaveOutcome> ExpenseFormFlow::save() {
    if (m_saving)
        co_return ExpenseSaveOutcome{ExpenseSaveOutcome::Kind::Busy, {}};
    // Besides stopping bad input, this check guarantees that the amount parses, which the
    // dereference in the draft below depends on.
    if (const std::optional<QString> message = problem())
        co_return ExpenseSaveOutcome{ExpenseSaveOutcome::Kind::Invalid, *message};
    // The form may be destroyed while the save is awaited; this pointer then turns null and tells
    // the code after the wait not to touch members.
    QPointer<ExpenseFormFlow> self(this);
    // The draft is a copy, so edits made during the save do not alter what is sent. It carries the
    // expense's id only for a correction.
    const ExpenseDraft draft{Money::round(*Money::tryParseAmount(m_amountText)),
                             m_category,
                             m_currency,
                             m_date,
                             m_description,
                             m_editing ? std::optional(m_editing->id) : std::nullopt,
                             m_notes};
    // Nothing is awaited between the `m_saving` check and this line, so a second tap on the same
    // thread finds the flag set and gets Busy.
    m_saving = true;
    emit changed();
    ExpenseSaveOutcome outcome{ExpenseSaveOutcome::Kind::Saved, {}};
    try {
        co_await m_saver.save(m_container, draft);
    } catch (...) {
        qCWarning(lcNetwork).noquote() << "expense not saved:" << errorLogText(std::current_exception());
        outcome = {ExpenseSaveOutcome::Kind::Failed, friendlyError(std::current_exception())};
    }
    // The flag is cleared after success and failure alike, so the user can try again. The outcome
    // is a local value and reaches the caller even when the form is gone.
    if (self) {
        m_saving = false;
        emit changed();
    }
    co_return outcome;
}

} // namespace verallo
