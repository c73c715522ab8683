/*
 * Checks how queued operations are told to the user: their names and states, the time of the last
 * sync, the menu each one offers and the split between waiting rows and those set apart. The
 * functions under test take plain values and return texts or lists, so no database or window is
 * needed. A helper builds the operation, and the tests vary its kind, status, error and payload.
 */
#include "app/errors/friendly_error.h"
#include "features/data_status/data/outbox_rows.h"
#include "features/data_status/data/outbox_texts.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Each operation gets the same id and a local creation time of 09:05, so the expected texts hold
// in any time zone. Tests that pass several to one call give the others their own id.
OutboxOp opOf(const char* kind, OutboxStatus status, std::optional<QString> error = std::nullopt,
              const char* payload = "{}") {
    OutboxOp op;
    op.id = QStringLiteral("op-1");
    op.kind = QString::fromLatin1(kind);
    op.payload = QString::fromLatin1(payload);
    op.status = status;
    op.lastError = std::move(error);
    op.createdAt = QDateTime(QDate(2026, 12, 17), QTime(9, 5), Qt::LocalTime);
    return op;
}

TEST(OutboxTexts, KindLabels) {
    // An item without a quantity counts as one, so three empty items make 3 articles. Quantities
    // may be numbers or strings. A payload with no items, or one that is not JSON, gives 0 instead
    // of failing, and a kind without a label of its own falls back to the general one.
    const std::vector<std::pair<std::pair<const char*, const char*>, const char*>> cases{
        {{"create_sale", R"({"p_items":[{"product_id":"a"}]})"}, "Venta local · 1 artículo"},
        {{"create_sale", R"({"p_items":[{},{},{}]})"}, "Venta local · 3 artículos"},
        // Units, as the cart counts them: 2 colas and 1,5 kg of rice are 3,5 articles, one of 1 is one.
        {{"create_sale", R"({"p_items":[{"quantity":2},{"quantity":"1.5"}]})"},
         "Venta local · 3,5 artículos"},
        {{"create_sale", R"({"p_items":[{"quantity":1}]})"}, "Venta local · 1 artículo"},
        {{"create_sale", R"({"p_items":[{"quantity":12}]})"}, "Venta local · 12 artículos"},
        {{"create_sale", "{}"}, "Venta local · 0 artículos"},
        {{"create_sale", "not json"}, "Venta local · 0 artículos"},
        {{"cash_movement", "{}"}, "Movimiento de caja"},
        {{"start_shift", "{}"}, "Inicio de turno"},
        {{"close_shift", "{}"}, "Cierre de turno"},
        {{"collect_sale", "{}"}, "Cobro de venta"},
        {{"uncollect_sale", "{}"}, "Deshacer cobro"},
        {{"undo_sale", "{}"}, "Deshacer venta"},
        {{"receive_goods", "{}"}, "Recepción de mercancía"},
        {{"create_product", "{}"}, "Operación pendiente"},
    };
    for (const auto& [given, label] : cases)
        EXPECT_EQ(outboxKindLabel(QString::fromLatin1(given.first), QString::fromLatin1(given.second)),
                  QString::fromUtf8(label))
            << given.first << " " << given.second;
}

TEST(OutboxTexts, StatusLabels) {
    EXPECT_EQ(outboxStatusLabel(OutboxStatus::Pending), QStringLiteral("Pendiente"));
    EXPECT_EQ(outboxStatusLabel(OutboxStatus::Syncing), QStringLiteral("Enviando"));
    EXPECT_EQ(outboxStatusLabel(OutboxStatus::Conflict), QStringLiteral("Por revisar"));
    EXPECT_EQ(outboxStatusLabel(OutboxStatus::Failed), QStringLiteral("No se pudo enviar"));
    EXPECT_EQ(outboxStatusLabel(OutboxStatus::Synced), QStringLiteral("Enviada"));
}

TEST(OutboxTexts, LastSyncSaysTodayOrTheDay) {
    const QDateTime now(QDate(2026, 12, 18), QTime(15, 30), Qt::LocalTime);
    EXPECT_EQ(lastSyncWhen(QDateTime(QDate(2026, 12, 18), QTime(9, 5), Qt::LocalTime), now),
              QStringLiteral("hoy 9:05"));
    // Less than sixteen hours have passed, but the calendar day differs, so the date is written
    // instead of "hoy".
    EXPECT_EQ(lastSyncWhen(QDateTime(QDate(2026, 12, 17), QTime(23, 59), Qt::LocalTime), now),
              QStringLiteral("17 de dic 23:59"));
    // The same day and month a year earlier is not today either: the year takes part in the
    // comparison although it is not written.
    EXPECT_EQ(lastSyncWhen(QDateTime(QDate(2025, 12, 18), QTime(8, 0), Qt::LocalTime), now),
              QStringLiteral("18 de dic 8:00"));
    // The stored time has no zone and is read as local time. Text that is no date, or no value at
    // all, gives nothing rather than an invalid date.
    EXPECT_EQ(parseLastSync(QStringLiteral("2026-12-18T09:05:00.000")),
              QDateTime(QDate(2026, 12, 18), QTime(9, 5), Qt::LocalTime));
    EXPECT_EQ(parseLastSync(QStringLiteral("ayer")), std::nullopt);
    EXPECT_EQ(parseLastSync(std::nullopt), std::nullopt);
}

TEST(OutboxRows, TheMenuOffersWhatCanBeDone) {
    using A = OutboxAction;
    const QString stock = QStringLiteral("INSUFFICIENT_STOCK");
    const QString price = QStringLiteral("PRICE_CHANGED");
    struct Case {
        OutboxOp op;
        bool admin;
        QList<A> actions;
    };
    // Retry is offered in each case, and discarding for the conflicts. Accepting negative stock
    // takes a sale in conflict over stock and an administrator. Using current prices takes a sale
    // in conflict over its price, whoever is signed in, so goods received with the same error do
    // not get it. The first case shows that an error left on a pending row adds nothing.
    const std::vector<Case> cases{
        {opOf("create_sale", OutboxStatus::Pending, stock), true, {A::Retry}},
        // Being sent: the pass owns the row, so it cannot be discarded.
        {opOf("create_sale", OutboxStatus::Syncing), true, {A::Retry}},
        // Out of the queue already: discarding it again would change nothing.
        {opOf("create_sale", OutboxStatus::Failed, QStringLiteral("Descartada por el usuario")),
         true,
         {A::Retry}},
        {opOf("create_sale", OutboxStatus::Conflict, stock),
         true,
         {A::Retry, A::ForceNegativeStock, A::Discard}},
        {opOf("create_sale", OutboxStatus::Conflict, stock), false, {A::Retry, A::Discard}},
        {opOf("create_sale", OutboxStatus::Conflict, price),
         false,
         {A::Retry, A::UseCurrentPrices, A::Discard}},
        {opOf("receive_goods", OutboxStatus::Conflict, price), true, {A::Retry, A::Discard}},
        {opOf("create_sale", OutboxStatus::Conflict, QStringLiteral("INVALID_DISCOUNT")),
         true,
         {A::Retry, A::Discard}},
    };
    // The message names kind, status, error and role, since the loop would otherwise not tell
    // which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(outboxActions(c.op, c.admin), c.actions)
            << c.op.kind.toStdString() << " " << outboxStatusName(c.op.status).toStdString() << " "
            << c.op.lastError.value_or(QString()).toStdString() << " admin " << c.admin;
    EXPECT_EQ(outboxActionLabel(A::Retry), QStringLiteral("Reintentar"));
    EXPECT_EQ(outboxActionLabel(A::ForceNegativeStock), QStringLiteral("Registrar aceptando stock negativo"));
    EXPECT_EQ(outboxActionLabel(A::UseCurrentPrices), QStringLiteral("Usar precios actuales"));
    EXPECT_EQ(outboxActionLabel(A::Discard), QStringLiteral("Descartar"));
}

TEST(OutboxRows, ARowSaysItsTimeAttemptsAndErrorAndFailedOnesStandApart) {
    OutboxOp fresh = opOf("create_sale", OutboxStatus::Pending, std::nullopt, R"({"p_items":[{}]})");
    // The error ends in a space, yet the expected subtitle uses the message for the code without
    // it, so the code has to be trimmed before it is looked up.
    OutboxOp refused = opOf("create_sale", OutboxStatus::Conflict, QStringLiteral("INSUFFICIENT_STOCK "));
    refused.id = QStringLiteral("op-2");
    refused.attempts = 2;
    OutboxOp dropped = opOf("start_shift", OutboxStatus::Failed, QStringLiteral("Descartada por el usuario"));
    dropped.id = QStringLiteral("op-3");
    dropped.attempts = 1;

    // The status decides the list: pending and conflict stay among the waiting in the order given,
    // while the failed one goes to the other.
    const OutboxRows rows = outboxRows({fresh, refused, dropped}, false);
    ASSERT_EQ(rows.waiting.size(), 2);
    EXPECT_EQ(rows.waiting[0].title, QStringLiteral("Venta local · 1 artículo · Pendiente"));
    // A row that was not tried and has no error shows just its time, with no empty lines for the
    // other two parts.
    EXPECT_EQ(rows.waiting[0].subtitle, QStringLiteral("17/12/2026 09:05"));
    EXPECT_EQ(rows.waiting[1].title, QStringLiteral("Venta local · 0 artículos · Por revisar"));
    // The parts are joined by line breaks in a fixed order: time, attempts, then the error in
    // words the user understands.
    EXPECT_EQ(rows.waiting[1].subtitle, QStringLiteral("17/12/2026 09:05\n2 intentos\n") +
                                            friendlyError(QStringLiteral("INSUFFICIENT_STOCK")));
    ASSERT_EQ(rows.setApart.size(), 1);
    EXPECT_EQ(rows.setApart[0].title, QStringLiteral("Inicio de turno · No se pudo enviar"));
    // The discard is told as it is, not as a connection failure.
    EXPECT_EQ(rows.setApart[0].subtitle,
              QStringLiteral("17/12/2026 09:05\n1 intentos\nDescartada por el usuario"));
}

} // namespace
