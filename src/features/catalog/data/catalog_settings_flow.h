#pragma once

#include "core/async/alive_token.h"
#include "core/json/json.h"
#include "core/state/state.h"
#include "features/catalog/data/catalog_settings.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace verallo {

// How a save of the catalogue's settings ended, and what to tell the user (always in the ordinary bar).
struct CatalogSaveOutcome {
    enum class Kind {
        // A save is already running (or there is nothing loaded to save).
        Ignored,
        // A field does not pass; nothing was sent.
        Invalid,
        Saved,
        Failed,
    };
    Kind kind = Kind::Ignored;
    QString message;

    bool operator==(const CatalogSaveOutcome& other) const = default;
};

// The state of the catalogue screen: the business row, the three fields, the publication as last loaded or
// saved, and the save while it runs. The fields take the row once; later reads never overwrite what the
// user typed.
class CatalogSettingsFlow : public QObject {
    Q_OBJECT
public:
    enum class Content { Loading, Error, Nothing, Form };

    static inline const QString kSlugRefused =
        QStringLiteral("El nombre del enlace solo puede tener letras, números y guiones (3 a 40).");
    static inline const QString kNoteRefused = QStringLiteral("El mensaje no puede llevar los signos < o >.");

    explicit CatalogSettingsFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }

    Content content() const;
    // The friendly text of the failed read and what the screen asks for.
    QString errorText() const;

    const QString& slugText() const { return m_slug; }
    const QString& phoneText() const { return m_phone; }
    const QString& noteText() const { return m_note; }
    void setSlugText(const QString& text);
    void setPhoneText(const QString& text);
    void setNoteText(const QString& text);

    bool enabled() const { return m_enabled; }
    const std::optional<QString>& savedSlug() const { return m_savedSlug; }
    bool isLoaded() const { return m_loaded; }
    bool isBusy() const { return m_busy; }
    // Switched on under a saved link name.
    bool published() const { return m_enabled && m_savedSlug.has_value(); }
    // The saved link's address; empty before there is one.
    QString publicLink() const;
    // The share sheet's text: "Mira nuestro catálogo de <name>:" and the link on the next line.
    QString shareText() const;

    // The moderators' banner: their sentence, their note when there is one, and whom to write to; none unless
    // the platform hid the catalogue.
    std::optional<QString> moderationText() const;

    // "7 productos en el catálogo" and "3 ocultos a propósito" or "Todos los productos activos".
    QString shownTitle() const;
    QString shownSubtitle() const;
    // "2 sin foto", or "Todos tienen foto".
    QString photoTitle() const;
    bool lacksPhotos() const { return m_counts.withoutPhoto > 0; }

    // Publishes (true) or stops publishing (false) with the fields as typed. No answer within 20 s: the row
    // is read back and tells how it ended.
    QCoro::Task<CatalogSaveOutcome> save(bool enabled);

signals:
    void changed();
    // The fields were filled from the row, once.
    void fieldsLoaded();

private:
    void read();
    void load(const Json& row);

    ProviderContainer& m_container;
    AsyncValue<std::optional<Json>> m_read = AsyncValue<std::optional<Json>>::loading();
    Json m_row;
    CatalogProductCounts m_counts;
    QString m_slug;
    QString m_phone;
    QString m_note;
    bool m_enabled = false;
    bool m_loaded = false;
    bool m_busy = false;
    std::optional<QString> m_savedSlug;
    ProviderSubscription m_rowSubscription;
    ProviderSubscription m_countsSubscription;
    AliveToken m_alive;
};

} // namespace verallo
