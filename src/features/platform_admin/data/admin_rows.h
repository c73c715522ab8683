#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// What the platform panel shows of the server's rows, without widgets. The rows are used as they come (one
// JSON object each); every text here is drawn as plain text.

// The panel's one date format: "dd/MM/yy HH:mm" in local time; "—" for a missing or unreadable time.
QString adminTime(const Json& value);
// The label of a report's reason code; an unknown code as it came.
QString reportReasonLabel(const QString& code);

// One action of the panel: what its button says and what it sends, and how its note is asked.
struct AdminAction {
    enum class Tone { Normal, Danger, Accent };
    QString label;
    QString procedure;
    // Everything the procedure takes but the note ("p_note"), which the dialog gives.
    Json params;
    QString dialogTitle;
    bool noteRequired = false;
    Tone tone = Tone::Normal;
    // Drawn as an icon button with the label as its tip ("Ocultar catálogo").
    bool iconOnly = false;
    bool operator==(const AdminAction&) const = default;
};

// A report against a public catalogue, top to bottom.
struct ReportCard {
    QString title;
    // "/c/<slug> · OCULTO · 3 abiertas"
    QString place;
    // "Fraude o engaño · 18/12/26 14:15"
    QString reason;
    // The reporter's words between typographic quotes, when there are any.
    std::optional<QString> detail;
    QList<AdminAction> actions;
};
ReportCard reportCard(const Json& row);

// A row of the businesses, users or activity list.
struct AdminLine {
    QString title;
    QString subtitle;
    std::optional<AdminAction> action;
    bool operator==(const AdminLine&) const = default;
};
AdminLine businessLine(const Json& row);
AdminLine userLine(const Json& row);
AdminLine auditLine(const Json& row);

// A figure of the summary: its label and the value as the server wrote it; a warning figure is drawn in the
// danger colour when it is above 0.
struct OverviewFigure {
    QString label;
    QString value;
    bool alarming = false;
    bool operator==(const OverviewFigure&) const = default;
};
struct OverviewSection {
    QString header;
    QList<OverviewFigure> figures;
};
// The summary's three sections of figures, in order.
QList<OverviewSection> overviewSections(const Json& overview);

} // namespace verallo
