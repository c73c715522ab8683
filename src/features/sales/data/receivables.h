#pragma once

#include "core/database/records.h"
#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace verallo {

class Membership;

// A credit sale still to collect, as the table "sales" gives it.
struct Receivable {
    QString id;
    int saleNumber = 0;
    std::optional<QDateTime> soldAt;
    Decimal total;
    // Trimmed; empty for null.
    QString notes;
    QString soldBy;
    std::optional<QString> customerId;

    // Requires a text "id" (FormatException otherwise); a null total reads as 0.
    static Receivable fromJson(const Json& row);
    bool operator==(const Receivable& other) const = default;
};

// What the server holds to collect, oldest first. `complete` is false only when the reading stopped before
// the end (kMaxReceivablePages pages, or more sales of one instant than a page holds): the total then covers
// the rows listed, and the screens say that there are more.
struct Receivables {
    QList<Receivable> rows;
    bool complete = true;

    bool operator==(const Receivables& other) const = default;
};

// Rows of one read of the table; the reading goes on from the last time read while pages come full.
inline constexpr int kReceivablePage = 500;
inline constexpr int kMaxReceivablePages = 40;

// The completed sales of the business with payment pending, oldest first, read page after page until the end
// so that the total owed is never silently short (each page within 15 s; no offline copy: a failure is the
// error). Empty without a membership. Read again whenever this user's collections and their reversals waiting
// in the outbox (those not being sent) change in number; dropped when nothing watches it.
extern const FutureProvider<Receivables> receivablesProvider;

// The server ids of the sales whose "collect_sale" waits in this user's outbox (pending, being sent or in
// conflict): those sales are already collected on this device and must not be offered again. A failed
// collection gives its sale back.
extern const Provider<QSet<QString>> collectsInFlightProvider;

// The sale ids of the "collect_sale" operations among `ops` that did not fail, read from their JSON payload
// ("p_sale"); an operation whose payload cannot be read is left out.
QSet<QString> collectsInFlight(const QList<OutboxOp>& ops);

// The business name of `membership`, or "tu negocio" without one.
QString shopNameOf(const std::optional<Membership>& membership);

// The payment reminder of one credit sale, for the customer: "Hola[ Nombre], te escribo de <tienda>. Te
// recuerdo el pago pendiente de <importe> por la compra del <d de MMMM> (venta N.º <n>). ¡Gracias!"
QString reminderText(const Decimal& total, const std::optional<QDateTime>& soldAt, int saleNumber,
                     const QString& shopName, const QString& customerName);
QString reminderText(const Receivable& sale, const QString& shopName, const QString& customerName);

} // namespace verallo
