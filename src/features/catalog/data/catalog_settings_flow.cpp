/*
 * Holds the state of the catalogue settings form between the providers and the screen. Changes of
 * the server row or of the product counts lead to read(), which refreshes the texts and announces
 * changed(); only the first row fills the editable fields, through load(). The setters keep what
 * is typed until save() checks it, publishes it and, if no clear answer came, reads the row back
 * to learn the result. The saved link name is kept apart from the typed one, so links and shared
 * text never show an unsaved name.
 */
#include "features/catalog/data/catalog_settings_flow.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "core/config/env.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/catalog/data/catalog_records.h"

#include <QRegularExpression>

namespace verallo {

namespace {

bool enabledIn(const Json& row) {
    return row.value("catalog_enabled", Json()) == Json(true);
}

// Whether the row holds the publication that was sent, as the server keeps it (no phone and no message are
// kept as null).
bool holds(const Json& row, bool enabled, const QString& slug, const QString& phone, const QString& note) {
    return enabledIn(row) == enabled && jsonTextField(row, "catalog_slug") == slug &&
           jsonTextField(row, "catalog_phone").value_or(QString()) == phone &&
           jsonTextField(row, "catalog_note").value_or(QString()) == note;
}

} // namespace

CatalogSettingsFlow::CatalogSettingsFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_rowSubscription = container.listen(catalogSettingsProvider, [this](const auto&) { read(); });
    m_countsSubscription = container.listen(catalogProductCountsProvider, [this](const auto&) { read(); });
    // Gives the flow its first state without waiting for a notification. Nobody can be connected
    // to the signals yet, so whoever creates the flow must also ask for its state once.
    read();
}

// A value is looked for first: while m_read carries one, a reload or a failed reload leaves the
// form in place. An error that is being retried shows as loading. Nothing means the answer came
// but there is no membership.
CatalogSettingsFlow::Content CatalogSettingsFlow::content() const {
    if (m_read.hasValue())
        return m_read.valueOrNull()->has_value() ? Content::Form : Content::Nothing;
    return m_read.hasError() && !m_read.isLoading() ? Content::Error : Content::Loading;
}

QString CatalogSettingsFlow::errorText() const {
    return friendlyError(m_read.error()) + QStringLiteral("\nPara arreglar tu catálogo necesitas internet.");
}

// Kept as typed; trimming and lower-casing wait for save(). Unlike the phone and message setters,
// this one announces the change.
void CatalogSettingsFlow::setSlugText(const QString& text) {
    m_slug = text;
    emit changed();
}

void CatalogSettingsFlow::setPhoneText(const QString& text) {
    m_phone = text;
}

void CatalogSettingsFlow::setNoteText(const QString& text) {
    m_note = text;
}

// Built from the saved name, not the typed one, which leads nowhere until it is published. Empty
// while no name has been saved.
QString CatalogSettingsFlow::publicLink() const {
    return m_savedSlug ? catalogUrl(*m_savedSlug) : QString();
}

QString CatalogSettingsFlow::shareText() const {
    return QStringLiteral("Mira nuestro catálogo de ") + jsonTextField(m_row, "name").value_or(QString()) +
           QStringLiteral(":\n") + publicLink();
}

std::optional<QString> CatalogSettingsFlow::moderationText() const {
    // A missing status differs from "hidden" too, so it gives no notice.
    if (jsonTextField(m_row, "moderation_status") != QStringLiteral("hidden"))
        return std::nullopt;
    QString text = QStringLiteral("Tu catálogo está oculto por una revisión de la plataforma.");
    if (const std::optional<QString> note = jsonTextField(m_row, "moderation_note"))
        text += QLatin1Char('\n') + *note;
    return text + QStringLiteral("\nPara pedir que lo revisen, escribe a ") + Env::supportEmail() +
           QLatin1Char('.');
}

QString CatalogSettingsFlow::shownTitle() const {
    return QString::number(m_counts.shown) +
           (m_counts.shown == 1 ? QStringLiteral(" producto") : QStringLiteral(" productos")) +
           QStringLiteral(" en el catálogo");
}

QString CatalogSettingsFlow::shownSubtitle() const {
    // The query counts shown products among the active ones, so the difference can't be negative:
    // 10 active and 7 shown give 3 hidden. Equal counts, 0 and 0 included, take the other text.
    if (m_counts.shown < m_counts.active)
        return QString::number(m_counts.active - m_counts.shown) + QStringLiteral(" ocultos a propósito");
    return QStringLiteral("Todos los productos activos");
}

QString CatalogSettingsFlow::photoTitle() const {
    if (lacksPhotos())
        return QString::number(m_counts.withoutPhoto) + QStringLiteral(" sin foto");
    return QStringLiteral("Todos tienen foto");
}

// Input is checked before the busy state begins, so a refused field returns at once and changes
// nothing. Afterwards a failed publication becomes an outcome with a text for the user, not an
// exception.
QCoro::Task<CatalogSaveOutcome> CatalogSettingsFlow::save(bool enabled) {
    // A second call while one is running sends nothing and gets a default outcome.
    if (m_busy)
        co_return CatalogSaveOutcome{};
    // " Mi-Tienda " is checked and sent as "mi-tienda"; the field's own text is not rewritten.
    const QString slug = m_slug.trimmed().toLower();
    if (!slugPattern().match(slug).hasMatch())
        co_return CatalogSaveOutcome{CatalogSaveOutcome::Kind::Invalid, kSlugRefused};
    // Spaces count towards the 6 to 20 characters and the leading "+" doesn't: "5123 4567" counts
    // as 9. An empty number is allowed and skips the check.
    static const QRegularExpression phonePattern(QStringLiteral("^\\+?[0-9 ]{6,20}$"));
    const QString phone = m_phone.trimmed();
    if (!phone.isEmpty() && !phonePattern.match(phone).hasMatch())
        co_return CatalogSaveOutcome{CatalogSaveOutcome::Kind::Invalid,
                                     QStringLiteral("Escribe el WhatsApp solo con números, por ejemplo ") +
                                         kPhoneExample + QLatin1Char('.')};
    const QString note = m_note.trimmed();
    // The message shows on the public catalogue, where the server refuses markup signs and control
    // characters: said here, at the field, rather than as the server's code.
    if (!isPublicText(note))
        co_return CatalogSaveOutcome{CatalogSaveOutcome::Kind::Invalid, kNoteRefused};

    // Set before the first wait, so no other save can slip in while this one is suspended.
    m_busy = true;
    emit changed();
    // The flow may be destroyed while this coroutine waits. Until `alive` is checked near the end,
    // the code after a wait must use these locals and no member.
    ProviderContainer* container = &m_container;
    const AliveToken::Watch alive = m_alive.watch();
    bool saved = false;
    std::exception_ptr failure;
    const std::optional<Membership> membership = loadedMembership(*container);
    try {
        // Thrown inside the try so that a missing membership ends in the same outcome as other
        // failures; the read-back below is then skipped.
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        co_await container->read(catalogPublicationProvider)
            ->publish(membership->businessId(), enabled, slug, phone, note);
        saved = true;
    } catch (...) {
        failure = std::current_exception();
        qCWarning(lcApp) << "The catalogue's publication was not saved:" << errorLogText(failure);
    }
    if (failure && membership && !wasRefused(failure)) {
        // No answer in time: the server may have taken it. What it holds now says so, and the screen's busy
        // state ends either way.
        try {
            // Without this the provider could answer with the row from before the publication, and
            // a change that was saved would look lost.
            container->invalidate(catalogSettingsProvider);
            const std::optional<Json> row = co_await container->readFuture(catalogSettingsProvider);
            // A match turns the failure into a success. If reading back fails as well, `saved`
            // stays false and the first failure is the one reported.
            saved = row && holds(*row, enabled, slug, phone, note);
        } catch (...) {
            qCWarning(lcApp) << "The catalogue's publication was not read back:"
                             << errorLogText(std::current_exception());
        }
    }
    CatalogSaveOutcome outcome;
    if (saved) {
        outcome = CatalogSaveOutcome{
            CatalogSaveOutcome::Kind::Saved,
            enabled ? QStringLiteral("Catálogo publicado")
                    : QStringLiteral("Catálogo desactivado: el enlace ya no muestra nada")};
    } else {
        // Reached only with `failure` set. The code is searched for within the error's text, so it
        // is found even when more words surround it.
        outcome = CatalogSaveOutcome{
            CatalogSaveOutcome::Kind::Failed,
            errorSearchText(failure).contains(QLatin1String("CATALOG_SLUG_TAKEN"))
                ? QStringLiteral("Ese nombre de enlace ya lo usa otro negocio. Prueba otro.")
                : friendlyError(failure)};
    }
    // The caller still gets the outcome, but the members are gone and must not be touched.
    if (alive.expired())
        co_return outcome;
    // Taken from what was sent, because load() ignores every row after the first and would not
    // bring these two up to date.
    if (saved) {
        m_enabled = enabled;
        m_savedSlug = slug;
    }
    m_busy = false;
    emit changed();
    co_return outcome;
}

// Counts not yet known show as 0. When no row is at hand m_row keeps the last one, so the texts
// drawn from it don't go blank during a reload.
void CatalogSettingsFlow::read() {
    m_read = m_container.read(catalogSettingsProvider);
    m_counts = m_container.read(catalogProductCountsProvider).valueOrNull().value_or(CatalogProductCounts{});
    if (const auto& row = m_read.valueOrNull(); row && *row) {
        m_row = **row;
        load(m_row);
    }
    emit changed();
}

// Runs once in the flow's life: a later row, such as the one save() reads back, would otherwise
// overwrite what the user is typing.
void CatalogSettingsFlow::load(const Json& row) {
    if (m_loaded)
        return;
    m_loaded = true;
    m_enabled = enabledIn(row);
    m_savedSlug = jsonTextField(row, "catalog_slug");
    // With no saved name the field starts with a suggestion made from the business name.
    // m_savedSlug stays empty then, so no public link is offered until a save succeeds.
    m_slug = m_savedSlug ? *m_savedSlug : slugify(jsonTextField(row, "name").value_or(QString()));
    m_phone = jsonTextField(row, "catalog_phone").value_or(QString());
    m_note = jsonTextField(row, "catalog_note").value_or(QString());
    emit fieldsLoaded();
}

} // namespace verallo
