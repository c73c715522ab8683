#pragma once

#include "core/state/state.h"
#include "features/exports/data/export_kinds.h"
#include "features/exports/data/export_table.h"
#include "features/reports/data/period.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace verallo {

class ShareSheet;

// The one message of an export that did not end with the file handed on.
inline const QString kExportFailed =
    QStringLiteral("No se pudo exportar. La exportación necesita conexión: revísala e inténtalo de nuevo.");

// How an export ended.
struct ExportOutcome {
    enum class Kind {
        // The file was handed to the sheet.
        Shared,
        // Something failed on the way; `message` says so.
        Failed,
        // Another export was still running.
        Ignored
    };
    Kind kind = Kind::Ignored;
    QString message;
    // The file's name as it was handed on.
    QString fileName;

    bool operator==(const ExportOutcome& other) const = default;
};

// The state of the export screen: what to export (the sales at first), in which format (Excel at first) and
// for which period (the month of the business's today), and the export of that choice. A member who is not
// an administrator chooses among the sales and the products only.
class ExportFlow : public QObject {
    Q_OBJECT
public:
    explicit ExportFlow(ProviderContainer& container, QObject* parent = nullptr);

    ExportKind kind() const { return m_kind; }
    // A kind the member may not export is not taken.
    void setKind(ExportKind kind);
    // The format picked; the report is a PDF whatever it is, and the pick stays for the other kinds.
    ExportFormat format() const { return m_format; }
    void setFormat(ExportFormat format);
    const Period& period() const { return m_period; }
    void setPeriod(const Period& period);
    bool isBusy() const { return m_busy; }

    // The kinds the member may export, in their order: all six for an administrator, else sales and
    // products (also while the membership loads).
    QList<ExportKind> kinds() const;
    // Whether the kind has a period to choose, and the number of the format step after it (3, or 2).
    bool showsPeriod() const { return exportUsesPeriod(m_kind); }
    int formatStep() const { return showsPeriod() ? 3 : 2; }
    // The report offers no format: it is written as a PDF.
    bool offersFormats() const { return m_kind != ExportKind::report; }

    // Builds the table of the choice as it stands now, writes it in its format and hands the file to
    // `sheet` from a folder of this run's own, with the subject "title · subtitle" (the period's label, or
    // "al " and today's date for products and inventory). Every failure is the one kExportFailed. While it
    // runs the choices may change; they apply to the next export. The flow may go while it runs: the export
    // ends without it.
    QCoro::Task<ExportOutcome> exportNow(std::shared_ptr<ShareSheet> sheet);

signals:
    void changed();

private:
    void followMembership();

    ProviderContainer& m_container;
    ExportKind m_kind = ExportKind::sales;
    ExportFormat m_format = ExportFormat::xlsx;
    Period m_period;
    bool m_busy = false;
    std::vector<ProviderSubscription> m_subscriptions;
};

// The bytes of `table` in `format`: the spreadsheet and the CSV written on a worker thread, the PDF with
// `businessName` and `subtitle` in its header.
QCoro::Task<QByteArray> exportFileBytes(ExportTable table, ExportFormat format, QString businessName,
                                        QString subtitle);

// The subtitle of an export of `kind` for `period` made on the local date `today`: "Marzo 2025", or
// "al 15/03/2025" for the products and the inventory.
QString exportSubtitle(ExportKind kind, const Period& period, const QDate& today);

} // namespace verallo
