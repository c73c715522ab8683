/*
 * Builds the outbox row that ties a goods receipt to its supplier and tells the outbox how to send
 * such a row. linkRow() turns a link into JSON parameters stamped with the signed-in user, and the
 * caller inserts the result. Row and registration share one kind constant, so a queued row finds
 * its sending rules.
 */
#include "features/inventory/data/receive_repository.h"

#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/providers.h"
#include "core/sync/outbox_kinds.h"
#include "core/time/clock.h"

#include <QUuid>

namespace verallo {

namespace {

const QString kLinkKind = QStringLiteral("set_receipt_supplier");

// The amount travels as text, so no floating-point rounding touches it. Null and "0" differ: null
// says all was paid, "0" says nothing was.
Json paramsOf(const ReceiptSupplierLink& link) {
    return Json{{"p_business", sstr(link.businessId)},
                {"p_receipt", sstr(link.receiptId)},
                {"p_supplier", sstr(link.supplierId)},
                {"p_paid_cup", link.paidCup ? Json(link.paidCup->toStdString()) : Json(nullptr)}};
}

} // namespace

// The client is kept as a bare pointer and must outlive the repository.
ReceiveRepository::ReceiveRepository(BackendClient& client, std::shared_ptr<AppDatabase> db)
    : m_client(&client), m_db(std::move(db)) {}

OutboxOpChanges ReceiveRepository::linkRow(const ReceiptSupplierLink& link) const {
    const auto& session = m_client->auth().currentSession();
    if (!session)
        throw StateError(QStringLiteral("NOT_SIGNED_IN"));
    // One reading serves both timestamps, so they are equal in a new row.
    const QDateTime now = appClock().now();
    return OutboxOpChanges::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), link.businessId,
                                   session->user.id, kLinkKind, qstr(paramsOf(link).dump()), now, now);
}

void registerReceiveOutboxKinds(OutboxKindRegistry& registry) {
    OutboxKind link{kLinkKind, kLinkKind};
    // Queued behind its receipt, which may still be on its way.
    link.waitsFor = {QStringLiteral("RECEIPT_NOT_FOUND")};
    registry.add(std::move(link));
}

const Provider<std::shared_ptr<ReceiveRepository>> receiveRepositoryProvider{
    "receiveRepository", [](Ref& ref) {
        return std::make_shared<ReceiveRepository>(*ref.watch(backendProvider), ref.watch(databaseProvider));
    }};

} // namespace verallo
