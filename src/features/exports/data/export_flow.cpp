/*
 * Holds the user's export choices and carries out one export at a time, from data to shared file.
 * The setters and membership changes update the choices and emit changed(). exportNow copies the
 * choices, builds the table, turns it into bytes in the chosen format and passes them to the share
 * sheet. A failure on the way comes back as an outcome with a message for the user instead of an
 * exception.
 */
#include "features/exports/data/export_flow.h"

#include "core/async/worker_task.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/notifications/share_file.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "core/time/clock.h"
#include "features/exports/data/csv_writer.h"
#include "features/exports/data/export_data.h"
#include "features/exports/data/exports_log.h"
#include "features/exports/data/pdf_writer.h"
#include "features/exports/data/xlsx_writer.h"

#include <QPointer>

namespace verallo {

namespace {

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QCoro::Task<QByteArray> exportFileBytes(ExportTable table, ExportFormat format, QString businessName,
                                        QString subtitle) {
    switch (format) {
    case ExportFormat::pdf:
        co_return co_await toPdf(std::move(table), std::move(businessName), std::move(subtitle));
    case ExportFormat::csv:
        // The table is moved into the closure, so the worker thread has its own and shares nothing
        // with the caller.
        co_return co_await onWorkerThread<QByteArray>([table = std::move(table)] { return toCsv(table); });
    case ExportFormat::xlsx:
        co_return co_await onWorkerThread<QByteArray>([table = std::move(table)] { return toXlsx(table); });
    }
    co_return QByteArray();
}

// A period export shows the period's label; the others show the day they were made, as in "al
// 05/03/2025".
QString exportSubtitle(ExportKind kind, const Period& period, const QDate& today) {
    if (exportUsesPeriod(kind))
        return period.label();
    return QStringLiteral("al ") + twoDigits(today.day()) + QLatin1Char('/') + twoDigits(today.month()) +
           QLatin1Char('/') + QString::number(today.year());
}

// Starts on the current month of the business clock, which may differ from the device's near
// midnight at a month's end.
ExportFlow::ExportFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_period(Period::month(businessNow().date())) {
    m_subscriptions.push_back(
        m_container.listen(membershipProvider, [this](const auto&) { followMembership(); }));
}

void ExportFlow::followMembership() {
    // A kind chosen as an administrator is not left standing for a member who may not export it.
    if (!kinds().contains(m_kind))
        m_kind = ExportKind::sales;
    emit changed();
}

// Until a membership is loaded the user counts as a seller, so the administrator's kinds appear
// only once the role is known.
QList<ExportKind> ExportFlow::kinds() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    const bool admin = membership && membership->isAdmin();
    QList<ExportKind> kinds;
    for (const ExportKind kind : exportKinds())
        if (admin || exportOpenToSellers(kind))
            kinds.append(kind);
    return kinds;
}

void ExportFlow::setKind(ExportKind kind) {
    if (kind == m_kind || !kinds().contains(kind))
        return;
    m_kind = kind;
    emit changed();
}

void ExportFlow::setFormat(ExportFormat format) {
    if (format == m_format)
        return;
    m_format = format;
    emit changed();
}

void ExportFlow::setPeriod(const Period& period) {
    if (period == m_period)
        return;
    m_period = period;
    emit changed();
}

QCoro::Task<ExportOutcome> ExportFlow::exportNow(std::shared_ptr<ShareSheet> sheet) {
    if (m_busy)
        co_return ExportOutcome{};
    // The flow may be destroyed during any wait below. After the first one the code uses only
    // locals, and reaches the object again through this guarded pointer.
    QPointer<ExportFlow> self(this);
    ProviderContainer* container = &m_container;
    // Copies taken before the first wait keep the table, file name and format consistent if the
    // user changes a choice meanwhile.
    const ExportKind kind = m_kind;
    const Period period = m_period;
    const ExportFormat format = exportFormatFor(kind, m_format);
    // Set before the first wait, so a second call made during the export returns at once with a
    // default outcome.
    m_busy = true;
    emit changed();
    ExportOutcome outcome;
    try {
        const std::optional<Membership> membership =
            co_await container->readFuture(membershipProvider).task();
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        ExportTable table = co_await buildTable(*container, kind, period);
        const QDateTime now = appClock().now().toLocalTime();
        const QString subtitle = exportSubtitle(kind, period, now.date());
        // The title must be read before the table is moved into exportFileBytes below.
        const QString subject = table.title + QStringLiteral(" · ") + subtitle;
        const QString name = exportFileName(kind, period, now) + QLatin1Char('.') + exportExtension(format);
        QByteArray bytes = co_await exportFileBytes(std::move(table), format, membership->name(), subtitle);
        co_await shareFileBytes(sheet, std::move(bytes), name, exportMimeType(format), subject);
        outcome = ExportOutcome{ExportOutcome::Kind::Shared, QString(), name};
    } catch (const FileNotShared& failed) {
        // The file was made: the connection was not the trouble.
        qCWarning(lcExports) << "Export not handed on:" << errorLogText(std::current_exception());
        outcome = ExportOutcome{ExportOutcome::Kind::Failed,
                                QStringLiteral("No se pudo guardar donde elegiste. ") + keptFileText(failed),
                                QString()};
    } catch (...) {
        qCWarning(lcExports) << "Export not made:" << errorLogText(std::current_exception());
        outcome = ExportOutcome{ExportOutcome::Kind::Failed, kExportFailed, QString()};
    }
    // Runs after success and failure alike, since both handlers fall through to here; otherwise
    // the flow would stay busy and refuse later exports.
    if (self) {
        self->m_busy = false;
        emit self->changed();
    }
    co_return outcome;
}

} // namespace verallo
