/*
 * Reads the products whose price lags behind their restocking cost and sends the new prices the
 * owner settles on. A row travels from the server's answer through PriceRiskRow::fromJson into
 * priceRiskProvider, and the screen hands such rows back to PriceProtectionFlow, which keeps just
 * the differences from the proposal: products unticked and prices typed. Its apply() turns ticked
 * rows into PriceUpdate items, sends them in one call, has the list and the brief read again and
 * then waits a limited time for a sync. One change runs at a time, guarded by m_applying, and
 * changed() tells the screen to redraw.
 */
#include "features/advice/data/price_risk.h"

#include "app/errors/friendly_error.h"
#include "core/async/timeout.h"
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/advice/data/brief.h"
#include "features/dashboard/data/restock.h"

namespace verallo {

namespace {

// A missing or null name gives an empty text instead of failing the row; a name that is not text
// is shown as its JSON, so the number 12 becomes "12".
QString nameOf(const Json& row) {
    const auto it = row.find("name");
    if (it == row.end() || it->is_null())
        return {};
    return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// The row must already be known to be an object, because value() throws a JSON error of its own on
// anything else. A missing key reaches Money::parse as null.
Decimal amountAt(const Json& row, const char* key) {
    return Money::parse(row.value(key, Json()));
}

// One malformed row throws out of the loop and fails the whole reading, so a partial list is never
// returned.
QCoro::Task<QList<PriceRiskRow>> readPriceRisk(Ref& ref) {
    const Json answer = co_await adviceRows(ref, QStringLiteral("price_risk"));
    QList<PriceRiskRow> rows;
    for (const Json& row : answer)
        rows.append(PriceRiskRow::fromJson(row));
    co_return rows;
}

} // namespace

PriceRiskRow PriceRiskRow::fromJson(const Json& row) {
    // This check comes first because the lookups below need an object.
    if (!row.is_object())
        throw FormatException(QStringLiteral("A price risk row is not an object"));
    const Json id = row.value("product_id", Json());
    if (!id.is_string() || id.get<std::string>().empty())
        throw FormatException(QStringLiteral("A price risk row has no product id"));
    // The values are matched to the fields by position, and six of them are Decimals, so a swapped
    // pair would still compile. Keep this order in step with the struct.
    return PriceRiskRow{qstr(id.get<std::string>()),          nameOf(row),
                        amountAt(row, "price_cup"),           amountAt(row, "repl_cost_cup"),
                        amountAt(row, "margin_now"),          amountAt(row, "margin_before"),
                        amountAt(row, "suggested_price_cup"), amountAt(row, "rate_change")};
}

const FutureProvider<QList<PriceRiskRow>> priceRiskProvider{"priceRisk", readPriceRisk,
                                                            Lifetime::autoDispose};

QString percentText(const Decimal& fraction, int places) {
    // Exact decimals: 0.285 × 100 is 28.5 here, where binary floating point gives 28.499… and rounds down.
    return (fraction * Decimal(100)).round(places).toString();
}

// The id and the list are taken by value so that they live in the coroutine while it is suspended.
// The backend is a reference and has to outlive the call. Prices go out as decimal text, which
// avoids binary rounding.
QCoro::Task<> applyPriceUpdates(BackendClient& backend, QString businessId, QList<PriceUpdate> updates) {
    Json items = Json::array();
    for (const PriceUpdate& update : updates)
        items.push_back(
            Json{{"product_id", sstr(update.productId)}, {"price_cup", update.priceCup.toStdString()}});
    co_await backend
        .rpc(QStringLiteral("apply_price_updates"),
             Json{{"p_business", sstr(businessId)}, {"p_items", items}})
        .timeout(PriceProtectionFlow::kApplyLimit);
}

PriceProtectionFlow::PriceProtectionFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

bool PriceProtectionFlow::show(const QList<PriceRiskRow>& rows) {
    if (rows == m_shown)
        return false;
    m_shown = rows;
    return true;
}

// Exclusions are what is stored, so a product seen for the first time starts ticked. Setting the
// state it already has emits nothing.
void PriceProtectionFlow::setTicked(const QString& productId, bool ticked) {
    if (ticked == isTicked(productId))
        return;
    if (ticked)
        m_excluded.remove(productId);
    else
        m_excluded.insert(productId);
    emit changed();
}

Decimal PriceProtectionFlow::price(const PriceRiskRow& row) const {
    return m_edited.value(row.productId, row.suggestedPriceCup);
}

// Counts over the given rows and not from m_excluded, which may still hold ids that have left the
// list.
int PriceProtectionFlow::tickedCount(const QList<PriceRiskRow>& rows) const {
    int count = 0;
    for (const PriceRiskRow& row : rows)
        count += isTicked(row.productId) ? 1 : 0;
    return count;
}

QString PriceProtectionFlow::editText(const PriceRiskRow& row) const {
    return Money::fieldText(price(row));
}

bool PriceProtectionFlow::acceptEdit(const PriceRiskRow& row, const QString& text, const QString& prefill) {
    const QString typed = text.trimmed();
    // The prefill is the program's own plain decimal: read as Spanish typing, a point followed by three
    // digits would be taken for a thousands dot and raise 12.345 to 12345.
    const std::optional<Decimal> value =
        typed == prefill.trimmed() ? Money::tryParse(typed) : Money::tryParseAmount(typed);
    // Unreadable text, zero and negative amounts leave the earlier price in place and emit
    // nothing.
    if (!value || value->sign() <= 0)
        return false;
    // An accepted prefill is stored as well, so the row then keeps this price even if a later
    // reading suggests another.
    m_edited.insert(row.productId, *value);
    emit changed();
    return true;
}

QString PriceProtectionFlow::applyLabel(const QList<PriceRiskRow>& rows) const {
    if (m_applying)
        return QStringLiteral("Aplicando…");
    const int n = tickedCount(rows);
    return QStringLiteral("Subir ") + QString::number(n) +
           (n == 1 ? QStringLiteral(" precio") : QStringLiteral(" precios"));
}

QCoro::Task<PriceApplyOutcome> PriceProtectionFlow::apply(QList<PriceRiskRow> rows) {
    if (m_applying)
        co_return PriceApplyOutcome{};
    // The container is held through a local reference because the flow may be destroyed during the
    // waits below, after which m_container can't be reached.
    ProviderContainer& container = m_container;
    const std::optional<Membership> membership = loadedMembership(container);
    if (!membership)
        co_return PriceApplyOutcome{};
    // Prices are fixed here, before the first wait, so edits made while sending don't alter what
    // is sent.
    QList<PriceUpdate> updates;
    for (const PriceRiskRow& row : rows)
        if (isTicked(row.productId))
            updates.append({row.productId, price(row)});
    if (updates.isEmpty())
        co_return PriceApplyOutcome{};

    const AliveToken::Watch alive = m_alive.watch();
    m_applying = true;
    emit changed();
    PriceApplyOutcome outcome;
    try {
        co_await applyPriceUpdates(*container.read(backendProvider), membership->businessId(), updates);
        outcome.kind = PriceApplyOutcome::Kind::Applied;
    } catch (...) {
        qCWarning(lcNetwork) << "The new prices were not applied:" << errorLogText(std::current_exception());
        outcome = {PriceApplyOutcome::Kind::Failed, friendlyError(std::current_exception())};
    }
    // Done before checking that the flow still exists: the prices have changed on the server, so
    // the cached list and brief are stale even if the screen was closed.
    if (outcome.kind == PriceApplyOutcome::Kind::Applied) {
        container.invalidate(priceRiskProvider);
        container.invalidate(briefProvider);
        try {
            co_await timeout(container.read(syncServiceProvider)->run(membership->businessId(), true),
                             kSyncWait);
        } catch (...) {
            // The prices are changed on the server; the next sync brings them to the device.
            qCInfo(lcSync) << "The products were not synced after new prices:"
                           << errorLogText(std::current_exception());
        }
        const int n = int(updates.size());
        outcome.message = QString::number(n) + (n == 1 ? QStringLiteral(" precio actualizado")
                                                       : QStringLiteral(" precios actualizados"));
    }
    // From here on members are touched, so a destroyed flow must leave now; the caller still gets
    // the outcome.
    if (alive.expired())
        co_return outcome;
    if (outcome.kind == PriceApplyOutcome::Kind::Applied) {
        // Cleared before the signal, so listeners see the fresh state and the end of the sending
        // in one redraw.
        m_excluded.clear();
        m_edited.clear();
    }
    m_applying = false;
    emit changed();
    co_return outcome;
}

} // namespace verallo
