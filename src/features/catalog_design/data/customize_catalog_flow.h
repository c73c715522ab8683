#pragma once

#include "core/async/alive_token.h"
#include "core/providers.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/catalog_design/data/catalog_theme.h"
#include "features/catalog_design/data/design_products.h"
#include "features/catalog_design/data/theme_rules.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace verallo {

// How a save, a reset or a photo ended, and what to tell the user.
struct DesignOutcome {
    enum class Kind {
        // Nothing happened (a save already running, the photo sheet dismissed, the editor gone).
        Ignored,
        // The local check refused the theme, or the photo is too heavy: nothing was sent.
        Invalid,
        Done,
        Failed,
    };
    Kind kind = Kind::Ignored;
    QString message;

    bool operator==(const DesignOutcome& other) const = default;
};

// The state of the catalogue's design editor, shared by all its sections: the working theme every control
// changes (only through `edit`), the theme as the server last kept it, the field texts, and the save, reset
// and photo upload while they run. The editor shows only to administrators: nothing is read while the
// membership is unknown, and for anybody else nothing at all.
class CustomizeCatalogFlow : public QObject {
    Q_OBJECT
public:
    enum class Content {
        // The membership is not known yet.
        Checking,
        // Not an administrator.
        Denied,
        Loading,
        Error,
        Editor,
    };

    // A cover or logo photo is uploaded only up to this size.
    static constexpr qsizetype kMaxPhotoBytes = 1'048'576;
    static constexpr Millis kUploadLimit{60000};

    static inline const QStringList kNetworks{QStringLiteral("instagram"), QStringLiteral("facebook"),
                                              QStringLiteral("tiktok")};

    explicit CustomizeCatalogFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    Content content() const;
    // The friendly text of the failed read and what the editor needs.
    QString errorText() const;

    const CatalogTheme& theme() const { return m_theme; }
    const CatalogTheme& savedTheme() const { return m_savedTheme; }
    const std::optional<ResolvedAccent>& resolvedAccent() const { return m_resolved; }
    const QList<CatalogPreset>& presets() const { return m_presets; }
    bool isLoaded() const { return m_loaded; }
    bool isBusy() const { return m_busy; }
    bool isUploading() const { return m_uploading; }
    bool isLeaving() const { return m_leaving; }
    const std::optional<QString>& saveError() const { return m_saveError; }
    const QString& savedDescription() const { return m_savedDescription; }
    // The stored description is on its way.
    bool isDescriptionPending() const { return m_descriptionPending; }
    // The business name of the membership; empty without one.
    QString businessName() const;

    bool themeDirty() const { return !m_theme.sameAs(m_savedTheme); }
    bool dirty() const;
    // Back navigation needs no question: not loaded, nothing changed, or leaving was confirmed.
    bool leavesFreely() const { return !m_loaded || !dirty() || m_leaving; }
    void setLeaving() { m_leaving = true; }
    ThemeErrors errors() const { return validateTheme(m_theme); }

    // Runs `change` on the working theme in one update and clears the save error.
    void edit(const std::function<void(CatalogTheme&)>& change);

    // The texts of the fields. Setting one edits the theme as the field's control does (the description lives
    // in its field only).
    const QString& taglineText() const { return m_tagline; }
    const QString& announcementText() const { return m_announcement; }
    const QString& waMessageText() const { return m_waMessage; }
    const QString& accentText() const { return m_accentText; }
    const QString& descriptionText() const { return m_description; }
    QString socialText(const QString& network) const;
    void setTaglineText(const QString& text);
    void setAnnouncementText(const QString& text);
    void setWaMessageText(const QString& text);
    // Empty after trimming removes the accent; a colour that normalises is stored normalised; anything else
    // is stored as typed for the check to report.
    void setAccentText(const QString& text);
    void setDescriptionText(const QString& text);
    void setSocialText(const QString& network, const QString& text);
    // A preset tile: its palette, no own accent and an empty colour field.
    void choosePalette(const QString& id);
    // An accent circle: that accent, and its text in the field.
    void chooseAccent(const QString& hex);
    // "Usar el de la paleta".
    void clearAccent();

    // The products the catalogue shows, the preview's items and the category names, as they stand.
    QList<Product> visible() const;
    QList<PreviewItem> previewItems() const;
    QStringList categoryNames() const;
    // Whether the category list has loaded.
    bool categoriesKnown() const;
    // The server's inks for the preview: only while accent and palette are those of the saved theme.
    std::optional<ResolvedAccent> previewAccent() const;

    // Validates, then sends what changed: the theme, then the description. Edits made while it runs stay.
    QCoro::Task<DesignOutcome> save();
    // The default design from the server (ask first). Edits made while it runs stay.
    QCoro::Task<DesignOutcome> reset();
    // Picks the cover (`cover`) or the logo with the photo picker over `context`, then removes it or uploads
    // it to "<business>/brand/portada-<ms>.jpg" (or "logo-") and puts its address in the theme.
    QCoro::Task<DesignOutcome> photo(QWidget* context, bool cover);

signals:
    void changed();
    // The field texts were set from a theme (load, save, reset) or from the stored description: the fields
    // take them.
    void fieldsSet();

private:
    void read();
    void apply(const ThemeBundle& bundle);
    void takeSaved(const ThemeBundle& bundle);
    // The answer of a save or reset sent while the theme read `sentText`.
    void takeAnswer(const Json& answer, const std::string& sentText);
    // The save error of `failure`, in the banner and as the outcome.
    DesignOutcome failed(const std::exception_ptr& failure);
    void setFieldsFromTheme();
    QCoro::Task<> loadDescription();

    ProviderContainer& m_container;
    CatalogTheme m_theme;
    CatalogTheme m_savedTheme;
    std::optional<ResolvedAccent> m_resolved;
    QList<CatalogPreset> m_presets;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_uploading = false;
    bool m_leaving = false;
    bool m_descriptionPending = false;
    std::optional<QString> m_saveError;
    QString m_tagline;
    QString m_announcement;
    QString m_waMessage;
    QString m_accentText;
    QString m_description;
    QString m_savedDescription;
    std::array<QString, 3> m_social;
    qint64 m_lastUploadMs = 0;
    AsyncValue<std::optional<Membership>> m_membership = AsyncValue<std::optional<Membership>>::loading();
    AsyncValue<ThemeBundle> m_bundle = AsyncValue<ThemeBundle>::loading();
    QList<Product> m_products;
    std::optional<QStringList> m_categories;
    ProviderSubscription m_membershipSubscription;
    ProviderSubscription m_themeSubscription;
    ProviderSubscription m_productsSubscription;
    ProviderSubscription m_categoriesSubscription;
    // The design and the products are followed once the user is known to be an administrator.
    bool m_following = false;
    AliveToken m_alive;
};

} // namespace verallo
