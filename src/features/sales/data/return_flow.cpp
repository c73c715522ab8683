#include "features/sales/data/return_flow.h"

#include "app/errors/friendly_error.h"
#include "core/backend/repeat_safe_write.h"
#include "core/errors.h"
#include "core/providers.h"

#include <QCoroSignal>
#include <QPointer>
#include <QUuid>

namespace verallo {

namespace {

// A return sent and not known to have been recorded: its key and what it asked for.
struct ReturnAttempt {
    QString key;
    QList<ReturnItem> items;
    QString note;
};

// By sale id, for as long as the program runs: a sheet opened again after an answer that never came sends
// the same return under the same key, so the server records it once.
std::map<QString, ReturnAttempt>& unfinishedReturns() {
    static std::map<QString, ReturnAttempt> attempts;
    return attempts;
}

QString newKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

ReturnFlow::ReturnFlow(ProviderContainer& container, SaleRow sale, QObject* parent)
    : QObject(parent), m_container(container), m_sale(std::move(sale)), m_items(m_sale.returnableItems()) {
    for (const SaleItemRow& line : m_items)
        m_chosen[line.id] = 0;
    const auto unfinished = unfinishedReturns().find(m_sale.id);
    if (unfinished == unfinishedReturns().end()) {
        m_key = newKey();
        return;
    }
    // The return whose answer never came comes back as it was sent.
    m_key = unfinished->second.key;
    m_note = unfinished->second.note;
    for (const ReturnItem& returned : unfinished->second.items)
        if (item(returned.saleItemId))
            m_chosen[returned.saleItemId] = returned.quantity;
}

const SaleItemRow* ReturnFlow::item(const QString& itemId) const {
    for (const SaleItemRow& line : m_items)
        if (line.id == itemId)
            return &line;
    return nullptr;
}

Decimal ReturnFlow::chosen(const QString& itemId) const {
    auto found = m_chosen.find(itemId);
    return found == m_chosen.end() ? Decimal(0) : found->second;
}

bool ReturnFlow::canIncrease(const QString& itemId) const {
    const SaleItemRow* line = item(itemId);
    return line && chosen(itemId) < line->left();
}

bool ReturnFlow::canDecrease(const QString& itemId) const {
    return chosen(itemId) > Decimal(0);
}

void ReturnFlow::increase(const QString& itemId) {
    if (!canIncrease(itemId))
        return;
    const Decimal now = chosen(itemId);
    const Decimal remainder = item(itemId)->left() - now;
    m_chosen[itemId] = now + (remainder < Decimal(1) ? remainder : Decimal(1));
    emit changed();
}

void ReturnFlow::decrease(const QString& itemId) {
    if (!canDecrease(itemId))
        return;
    const Decimal now = chosen(itemId);
    m_chosen[itemId] = now < Decimal(1) ? Decimal(0) : now - Decimal(1);
    emit changed();
}

QList<ReturnItem> ReturnFlow::chosenItems() const {
    QList<ReturnItem> items;
    for (const SaleItemRow& line : m_items)
        if (chosen(line.id) > Decimal(0))
            items.append({line.id, chosen(line.id)});
    return items;
}

QCoro::Task<ReturnOutcome> ReturnFlow::save() {
    if (m_saving)
        co_return ReturnOutcome{ReturnOutcome::Kind::Busy, {}};
    const QList<ReturnItem> items = chosenItems();
    if (items.isEmpty())
        co_return ReturnOutcome{ReturnOutcome::Kind::NothingChosen,
                                QStringLiteral("Indica cuántas unidades devuelve el cliente.")};
    QPointer<ReturnFlow> self(this);
    // Everything the send needs is taken now: the sheet may close while it runs.
    ProviderContainer* container = &m_container;
    const QString saleId = m_sale.id;
    const QString note = m_note;
    // Until the outcome of a return whose answer never came is known, only that very return may go: under
    // its key the server answers whether it recorded it. Another one beside it could return the goods twice,
    // and under its key it would be taken for the first.
    auto& attempts = unfinishedReturns();
    if (const auto unfinished = attempts.find(saleId); unfinished != attempts.end()) {
        if (unfinished->second.items != items || unfinished->second.note != note)
            co_return ReturnOutcome{ReturnOutcome::Kind::Failed, kUnfinishedReturn};
        m_key = unfinished->second.key;
    }
    const QString key = m_key;
    attempts[saleId] = ReturnAttempt{key, items, note};
    m_saving = true;
    emit changed();
    ReturnOutcome outcome;
    try {
        const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        std::shared_ptr<SalesHistoryRepository> repository = container->read(salesHistoryRepositoryProvider);
        co_await repository->registerReturn(membership->businessId(), saleId, items, note, key);
        if (const auto recorded = unfinishedReturns().find(saleId);
            recorded != unfinishedReturns().end() && recorded->second.key == key)
            unfinishedReturns().erase(recorded);
        if (self)
            m_recorded = true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Refused by the server: nothing was recorded, and the return may be mended.
        if (!mayHaveBeenApplied(error))
            if (const auto refused = unfinishedReturns().find(saleId);
                refused != unfinishedReturns().end() && refused->second.key == key)
                unfinishedReturns().erase(refused);
        outcome = ReturnOutcome{ReturnOutcome::Kind::Failed, friendlyError(error)};
    }
    if (self) {
        m_saving = false;
        emit changed();
    }
    co_return outcome;
}

QCoro::Task<bool> ReturnFlow::settled() {
    QPointer<ReturnFlow> self(this);
    while (self && m_saving)
        co_await qCoro(this, &ReturnFlow::changed);
    co_return !self.isNull() && m_recorded;
}

} // namespace verallo
