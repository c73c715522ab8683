/*
 * Reads a period's expenses and saves single ones for the signed-in member. The list goes from
 * fetchExpenseRows() through the cache to expensesFromRows(), so the raw rows are fetched apart
 * from their parsing. Both a save and the search for an earlier save build their values with
 * saveExpenseParams(), which keeps the two comparable. ExpenseSaver::run() ties them together: it
 * looks for matching expenses before a new one is sent and remembers the attempt when its outcome
 * is unknown.
 */
#include "features/expenses/data/expenses_repository.h"

#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/errors.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/sync/outbox_policy.h"

namespace verallo {

namespace {

// "created_at" orders the rows in fetchExpenseRows() but is not read back, so it is not listed
// here.
const QString kColumns = QStringLiteral("id, category, description, amount, currency, expense_date, notes");

QString dayText(const QDate& day) {
    return day.toString(Qt::ISODate);
}

// Text of spaces alone gives none, and " flete " gives "flete".
std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QCoro::Task<QList<Expense>> buildExpenses(Ref& ref, Period period) {
    // Held as a shared_ptr for the whole coroutine, so the database outlives the waits below.
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    BackendClient* client = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return QList<Expense>{};
    const QString business = membership->businessId();
    const Cached<QList<Expense>> read = co_await cachedFetchParsed<QList<Expense>>(
        *db, expensesKey(business, period),
        [client, business, period]() -> QCoro::Task<Json> {
            const std::vector<Json> rows = co_await fetchExpenseRows(*client, business, period);
            co_return Json(rows);
        },
        expensesFromRows);
    co_return read.value;
}

// The ids of the business's expenses that read like `draft`: the same day, category, currency,
// description, amount and notes.
QCoro::Task<QSet<QString>> expensesLike(ProviderContainer& container, ExpenseDraft draft) {
    BackendClient* client = container.read(backendProvider);
    const std::optional<Membership> membership = co_await container.readFuture(membershipProvider).task();
    if (!membership)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
    // The filters use the very values a save sends, so a description typed with spaces around it
    // is looked for in its trimmed form, as it was sent.
    const Json sent = saveExpenseParams(membership->businessId(), draft);
    ApiQuery query = client->from(QStringLiteral("expenses")).select(QStringLiteral("id, amount, notes"));
    query.eq(QStringLiteral("business_id"), sent["p_business"])
        .eq(QStringLiteral("expense_date"), sent["p_expense_date"])
        .eq(QStringLiteral("category"), sent["p_category"])
        .eq(QStringLiteral("currency"), sent["p_currency"])
        .eq(QStringLiteral("description"), sent["p_description"]);
    const std::vector<Json> rows = co_await query.timeout(kExpensesLimit);
    QSet<QString> ids;
    for (const Json& row : rows) {
        // The query matched only day, category, currency and description. The amount is compared
        // here as a Decimal, not as text, and a row without a text id is passed over because it
        // could not be corrected later.
        try {
            if (!row.value("id", Json()).is_string() ||
                Money::parse(row.value("amount", Json())) != draft.amount)
                continue;
        } catch (const FormatException&) {
            continue; // an amount that does not read is not the one sent
        }
        // Stored notes are trimmed like the sent ones. Anything but text counts as null, which
        // matches a draft with blank notes.
        const Json notes = row.value("notes", Json());
        if ((notes.is_string() ? Json(qstr(notes.get<std::string>()).trimmed().toStdString()) : Json()) !=
            sent["p_notes"])
            continue;
        ids.insert(qstr(row["id"].get<std::string>()));
    }
    co_return ids;
}

} // namespace

QString expensesKey(const QString& businessId, const Period& period) {
    return QStringLiteral("expenses:") + businessId + QLatin1Char(':') + period.boundsKey();
}

// The end of the period is exclusive: with an end of 1 April, an expense of 31 March is in and one
// of 1 April is not. `client` is held by reference and has to outlive the task.
QCoro::Task<std::vector<Json>> fetchExpenseRows(BackendClient& client, QString businessId, Period period) {
    ApiQuery query = client.from(QStringLiteral("expenses")).select(kColumns);
    query.eq(QStringLiteral("business_id"), sstr(businessId))
        .gte(QStringLiteral("expense_date"), sstr(dayText(period.start())))
        .lt(QStringLiteral("expense_date"), sstr(dayText(period.end())))
        .order(QStringLiteral("expense_date"), false)
        .order(QStringLiteral("created_at"), false);
    co_return co_await query.timeout(kExpensesLimit);
}

QCoro::Task<QList<Expense>> fetchExpenses(BackendClient& client, QString businessId, Period period) {
    const std::vector<Json> rows = co_await fetchExpenseRows(client, std::move(businessId), period);
    co_return expensesFromRows(Json(rows));
}

const Family<FutureProvider<QList<Expense>>, Period> expensesProvider{
    "expenses.list", [](Ref& ref, const Period& period) { return buildExpenses(ref, period); },
    Lifetime::autoDispose};

// expensesLike() compares stored rows with these values too, so a change to the trimming or to a
// format here also changes which expenses count as the same. The amount travels as text, which
// keeps it clear of binary fractions.
Json saveExpenseParams(const QString& businessId, const ExpenseDraft& draft) {
    const std::optional<QString> notes = trimmedOrNone(draft.notes);
    return Json{{"p_business", sstr(businessId)},
                {"p_id", draft.id ? Json(sstr(*draft.id)) : Json(nullptr)},
                {"p_category", sstr(draft.category)},
                {"p_description", sstr(draft.description.trimmed())},
                {"p_amount", draft.amount.toStdString()},
                {"p_currency", sstr(draft.currency)},
                {"p_expense_date", sstr(dayText(draft.date))},
                {"p_notes", notes ? Json(sstr(*notes)) : Json(nullptr)}};
}

QCoro::Task<> saveExpense(ProviderContainer& container, ExpenseDraft draft) {
    BackendClient* client = container.read(backendProvider);
    const std::optional<Membership> membership = co_await container.readFuture(membershipProvider).task();
    if (!membership)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
    co_await client->rpc(QStringLiteral("save_expense"), saveExpenseParams(membership->businessId(), draft))
        .timeout(kExpensesLimit);
}

// Example: the expenses alike before the first save are {a} and its answer is lost. The next try
// finds {a, b}; b was not there before, so the draft takes the id b and the save corrects it.
// Working on the shared `state` instead of the saver lets this go on after the saver is gone;
// `container` must stay alive.
QCoro::Task<std::optional<QString>> ExpenseSaver::run(std::shared_ptr<State> state,
                                                      ProviderContainer* container, ExpenseDraft draft) {
    // A correction names its expense: sending it twice cannot record a second one.
    if (draft.id) {
        co_await saveExpense(*container, draft);
        co_return std::nullopt;
    }
    std::optional<QString> landed;
    QSet<QString> before;
    // A copy, so it stays whole across the waits. The search uses the earlier draft, not the new
    // one, because the form may have been edited between the two tries.
    if (const std::optional<Attempt> earlier = state->uncertain) {
        // Did the save whose answer was lost land after all? Then this save corrects that expense.
        const QSet<QString> like = co_await expensesLike(*container, earlier->draft);
        for (const QString& id : like)
            if (!earlier->before.contains(id)) {
                landed = id;
                break;
            }
        // With an unchanged draft the first set is kept: an expense of the earlier save that turns
        // up late still counts as new on the next try. A changed draft needs its own set, since
        // the old one lists expenses alike to other values.
        if (!landed && draft == earlier->draft)
            before = earlier->before;
        else if (!landed)
            before = co_await expensesLike(*container, draft);
    } else {
        // This read comes before anything is sent. If it fails, the failure leaves here with
        // nothing recorded and no attempt noted.
        before = co_await expensesLike(*container, draft);
    }
    if (landed)
        draft.id = landed;
    try {
        co_await saveExpense(*container, draft);
    } catch (...) {
        // Once an earlier save is known to have landed, every later try corrects it: the attempt stays.
        if (!landed) {
            // A refusal recorded nothing; anything else may have landed.
            if (isPermanentServerError(std::current_exception()))
                state->uncertain.reset();
            else
                state->uncertain = Attempt{draft, before};
        }
        // The caller still gets the failure; the handler only notes what the next try has to know.
        throw;
    }
    // The answer arrived, so no doubt is left and the next save starts without an earlier attempt.
    state->uncertain.reset();
    co_return landed;
}

} // namespace verallo
