/*
 * Turns JSON rows into the texts and actions the platform panel draws. The row builders read their
 * fields through the tolerant helpers below, so a missing one becomes a dash, an empty text or a
 * left-out part instead of a failure. For reports, businesses and users, the row's state (hidden,
 * closed, suspended) then decides which actions are offered, and its id goes into the parameters
 * of the procedure named there. Nothing is sent from here: the caller gets plain values, with the
 * note still to be added.
 */
#include "features/platform_admin/data/admin_rows.h"

#include "core/json/json_fields.h"

#include <QDateTime>

namespace verallo {

namespace {

const QString kDash = QString::fromUtf8("—");
const QString kDot = QString::fromUtf8(" · ");

// A value as the server wrote it: text as it is, a number in its JSON form; "—" when missing.
QString shown(const Json& row, const char* key) {
    // A present but empty text stays empty here; only a null or missing value turns into the dash.
    const Json& value = fieldOrNull(row, key);
    return value.is_null() ? kDash : jsonText(value);
}

// An optional text that is there only when it is a text that is not empty.
std::optional<QString> present(const Json& row, const char* key) {
    std::optional<QString> value = jsonTextField(row, key);
    // An empty text counts as missing, so callers can give one fallback for both.
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

QString quoted(const QString& text) {
    return QString::fromUtf8("“") + text + QString::fromUtf8("”");
}

bool isHidden(const Json& row) {
    // A missing status compares unequal to the text, so such a row counts as not hidden.
    return jsonTextField(row, "moderation_status") == QStringLiteral("hidden");
}

// Builds one way of resolving a report: the choices share a procedure and differ in `p_action`,
// and the note stays optional for all of them (the `false`).
AdminAction reportAction(const Json& row, const char* label, const char* action, const char* title,
                         AdminAction::Tone tone) {
    return AdminAction{QString::fromUtf8(label),
                       QStringLiteral("admin_resolve_report"),
                       Json{{"p_report", fieldOrNull(row, "id")}, {"p_action", action}},
                       QString::fromUtf8(title),
                       false,
                       tone};
}

} // namespace

QString adminTime(const Json& value) {
    const std::optional<QDateTime> time = parseServerTime(value);
    if (!time)
        return kDash;
    // Converted to the viewer's zone before formatting: 18:15 UTC reads 14:15 at UTC-4.
    return time->toLocalTime().toString(QStringLiteral("dd/MM/yy HH:mm"));
}

QString reportReasonLabel(const QString& code) {
    if (code == QLatin1String("drogas"))
        return QStringLiteral("Drogas o sustancias ilegales");
    if (code == QLatin1String("armas"))
        return QStringLiteral("Armas");
    if (code == QLatin1String("fraude"))
        return QString::fromUtf8("Fraude o engaño");
    if (code == QLatin1String("otro"))
        return QStringLiteral("Otro");
    // Unknown codes pass through, and so does the dash that reportCard hands over for a missing
    // reason.
    return code;
}

ReportCard reportCard(const Json& row) {
    ReportCard card;
    card.title = jsonTextField(row, "business_name").value_or(kDash);
    // Only the exact status "hidden" gives OCULTO; a missing or unknown one reads "visible". A
    // missing slug leaves just "/c/".
    card.place = QStringLiteral("/c/") + jsonTextField(row, "catalog_slug").value_or(QString()) + kDot +
                 (isHidden(row) ? QStringLiteral("OCULTO") : QStringLiteral("visible")) + kDot +
                 shown(row, "reports_for_business") + QStringLiteral(" abiertas");
    card.reason = reportReasonLabel(shown(row, "reason")) + kDot + adminTime(fieldOrNull(row, "created_at"));
    if (const std::optional<QString> detail = present(row, "detail"))
        card.detail = quoted(*detail);
    // Dismissing is offered whatever the catalogue's state, and comes first in the list.
    card.actions << reportAction(row, "Descartar", "dismiss", "Descartar denuncia",
                                 AdminAction::Tone::Normal);
    // Hiding and restoring exclude each other. A status that is neither "ok" nor "hidden" offers
    // neither, which leaves the card with the dismissal alone.
    const QString state = jsonTextField(row, "moderation_status").value_or(QString());
    if (state == QLatin1String("ok"))
        card.actions << reportAction(row, "Ocultar", "hide", "Ocultar catálogo", AdminAction::Tone::Danger);
    else if (state == QLatin1String("hidden"))
        card.actions << reportAction(row, "Restaurar", "restore", "Restaurar catálogo",
                                     AdminAction::Tone::Normal);
    return card;
}

AdminLine businessLine(const Json& row) {
    AdminLine line;
    // Any non-null closing time marks the business closed; the time itself is not read.
    const bool closed = !fieldOrNull(row, "closed_at").is_null();
    line.title =
        jsonTextField(row, "name").value_or(kDash) + (closed ? QStringLiteral(" (cerrado)") : QString());
    line.subtitle = present(row, "owner_email").value_or(kDash) + u'\n' + shown(row, "products") +
                    QStringLiteral(" productos") + kDot + shown(row, "sales") + QStringLiteral(" ventas") +
                    kDot + shown(row, "members") + QStringLiteral(" personas");
    // Only a JSON true adds the catalogue's path; a missing field, a text or a number does not.
    if (fieldOrNull(row, "catalog_enabled") == Json(true))
        line.subtitle +=
            kDot + QString::fromUtf8("catálogo /c/") + jsonTextField(row, "catalog_slug").value_or(QString());
    // Both actions below send this id. Beside it, `p_hidden` carries the state wanted after the
    // call, not the present one: false to restore, true to hide. Hiding requires a note, restoring
    // does not.
    const Json business = fieldOrNull(row, "id");
    // The hidden check comes before the closed one, so a business that is both can still be
    // restored, while a closed one that is not hidden gets no action.
    if (isHidden(row))
        line.action = AdminAction{QStringLiteral("Restaurar"),
                                  QStringLiteral("admin_set_business_moderation"),
                                  Json{{"p_business", business}, {"p_hidden", false}},
                                  QString::fromUtf8("Restaurar catálogo"),
                                  false,
                                  AdminAction::Tone::Normal};
    else if (!closed)
        line.action = AdminAction{QString::fromUtf8("Ocultar catálogo"),
                                  QStringLiteral("admin_set_business_moderation"),
                                  Json{{"p_business", business}, {"p_hidden", true}},
                                  QString::fromUtf8("Ocultar catálogo"),
                                  true,
                                  AdminAction::Tone::Normal,
                                  true};
    return line;
}

AdminLine userLine(const Json& row) {
    AdminLine line;
    // Anything but a JSON true, a missing field included, leaves the account treated as active.
    const bool suspended = fieldOrNull(row, "suspended") == Json(true);
    line.title = jsonTextField(row, "email").value_or(kDash);
    // An account with no last sign-in shows the dash there, which adminTime gives for a missing
    // time.
    line.subtitle = QStringLiteral("Alta ") + adminTime(fieldOrNull(row, "created_at")) +
                    QString::fromUtf8(" · último acceso ") + adminTime(fieldOrNull(row, "last_sign_in_at")) +
                    kDot + shown(row, "businesses") + QStringLiteral(" negocios");
    if (suspended)
        line.subtitle += QStringLiteral("\nSUSPENDIDA");
    // The flag is flipped to the state wanted: a suspended account sends `p_suspended` false, an
    // active one true. Both branches below share these parameters, and only suspending requires a
    // note.
    const Json params{{"p_user", fieldOrNull(row, "id")}, {"p_suspended", !suspended}};
    line.action = suspended ? AdminAction{QStringLiteral("Reactivar"),
                                          QStringLiteral("admin_set_user_suspended"),
                                          params,
                                          QStringLiteral("Reactivar cuenta"),
                                          false,
                                          AdminAction::Tone::Accent}
                            : AdminAction{QStringLiteral("Suspender"),
                                          QStringLiteral("admin_set_user_suspended"),
                                          params,
                                          QStringLiteral("Suspender cuenta"),
                                          true,
                                          AdminAction::Tone::Danger};
    return line;
}

AdminLine auditLine(const Json& row) {
    AdminLine line;
    line.title = shown(row, "action");
    // An entry whose actor address is missing or empty is credited to "sistema".
    line.subtitle = adminTime(fieldOrNull(row, "created_at")) + kDot +
                    present(row, "actor_email").value_or(QStringLiteral("sistema"));
    // The target's type is shown only together with an id; without one the whole line is left out,
    // and the note then moves up.
    if (const std::optional<QString> target = present(row, "target_id"))
        line.subtitle += u'\n' + jsonTextField(row, "target_type").value_or(QString()) + u' ' + *target;
    if (const std::optional<QString> note = present(row, "note"))
        line.subtitle += u'\n' + quoted(*note);
    return line;
}

QList<OverviewSection> overviewSections(const Json& overview) {
    const auto figure = [&overview](const char* label, const char* key, bool warning = false) {
        const Json& value = fieldOrNull(overview, key);
        // Only a number can raise the alarm, and only in a figure flagged as a warning: there 3
        // does, 0 does not, and a text "3" is shown but stays plain.
        const bool above = value.is_number() && value.get<double>() > 0;
        return OverviewFigure{QString::fromUtf8(label), shown(overview, key), warning && above};
    };
    // The list is fixed: a key absent from the answer still gives its figure, with a dash, so the
    // sections keep their shape.
    return {OverviewSection{QStringLiteral("Plataforma"),
                            {figure("Cuentas", "users"), figure("Cuentas suspendidas", "suspended"),
                             figure("Negocios activos", "businesses"),
                             figure("Catálogos publicados", "catalogs_active")}},
            OverviewSection{QString::fromUtf8("Moderación"),
                            {figure("Denuncias abiertas", "open_reports", true),
                             figure("Catálogos ocultos", "hidden", true)}},
            OverviewSection{
                QString::fromUtf8("Últimos 30 días"),
                {figure("Ventas completadas", "sales_30d"), figure("Pedidos de catálogo", "orders_30d")}}};
}

} // namespace verallo
