#pragma once

#include "core/database/records.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// What the outbox screen calls an operation: "Venta local · N artículo(s)" for a sale (N = the entries of
// the payload's "p_items", 0 when absent or unreadable), a fixed name for the other known kinds, else
// "Operación pendiente".
QString outboxKindLabel(const QString& kind, const QString& payload);

// "Pendiente", "Enviando", "Por revisar", "No se pudo enviar", "Enviada".
QString outboxStatusLabel(OutboxStatus status);

// The short text of a sync time: "hoy H:mm" on the day of `now` (local time), else "d de MMM H:mm".
QString lastSyncWhen(const QDateTime& at, const QDateTime& now);

// The stored "last_sync_ok" as a time; none when absent or unreadable.
std::optional<QDateTime> parseLastSync(const std::optional<QString>& stored);

} // namespace verallo
