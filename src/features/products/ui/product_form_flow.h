#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/products/data/barcode_hit.h"
#include "features/products/ui/product_photo_draft.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace verallo {

class BarcodeLookupFlow;
class ProductRepository;

// What the product form asks of the screen that shows it: telling, asking and closing.
class ProductFormHost {
public:
    virtual ~ProductFormHost() = default;
    // A message bar; an error one stays until closed.
    virtual void showMessage(const QString& text, bool error) = 0;
    // The small celebration of a saved product.
    virtual void celebrate() = 0;
    virtual QCoro::Task<bool> confirmBelowCost() = 0;
    virtual QCoro::Task<bool> confirmDiscard() = 0;
    // The photo is being enhanced (a dialog that cannot be dismissed), or no longer.
    virtual void showEnhancing(bool running) = 0;
    // Shows the photo before and after its enhancement; true keeps the enhanced one.
    virtual QCoro::Task<bool> chooseEnhanced(QByteArray before, QByteArray after) = 0;
    // Leaves the form.
    virtual void close() = 0;
};

// The nine texts of the form.
enum class FormField { Name, Sku, Description, Unit, Price, Cost, InitialStock, MinStock, PackSize };
inline constexpr int kFormFieldCount = 9;

// How a save attempt ended.
struct SaveOutcome {
    enum class Status {
        // A save or a deletion was running, or the product was saved already: nothing was tried.
        Ignored,
        // A field failed its check; nothing was sent.
        Invalid,
        // A price or cost in another currency has no rate to be stored in CUP; nothing was sent.
        Refused,
        // The creation or the update failed; the form keeps what was typed.
        Failed,
        Saved,
    };
    Status status = Status::Ignored;
    // What the user was told; empty when nothing was said.
    QString message;
    // The product's id once saved.
    std::optional<QString> productId;
};

// How "Mejorar foto" ended.
enum class EnhanceOutcome {
    // No new photo, or an enhancement already running: nothing was tried.
    Ignored,
    // The photo could not be enhanced; the user was told and the photo stays.
    Failed,
    // The user kept the photo as it was.
    Kept,
    // The enhanced photo replaced the picked one.
    Replaced,
};

// One entry of a price or cost currency menu.
struct CurrencyChoice {
    QString code;
    // The code, with " (sin tasa)" when it has no rate.
    QString label;
    bool enabled = false;
    bool current = false;
};

// The state of the product form ("/productos/nuevo" creates, "/productos/<id>" edits) and all its work:
// loading the product with its cost and foreign prices, the currencies and their conversion to CUP, the
// barcode lookup, the checks and the save. The screen shows it and hands it what the user does; the flow
// tells, asks and closes through its host.
class ProductFormFlow : public QObject {
    Q_OBJECT
public:
    static constexpr int kSavedPauseMs = 700;

    // Creates a product when `productId` is none, else edits that product.
    ProductFormFlow(ProviderContainer& container, std::optional<QString> productId, ProductFormHost* host,
                    QObject* parent = nullptr);
    ~ProductFormFlow() override;

    ProviderContainer& container() const { return m_container; }
    bool isEditing() const { return m_editing; }
    // The edited product, or the one just created.
    const std::optional<QString>& productId() const { return m_productId; }
    // The edited product was found and put into the fields.
    bool isLoaded() const { return m_loaded; }
    // "Agregar producto" or "Editar producto".
    QString title() const;
    bool isAdmin() const;

    // --- the fields
    QString text(FormField field) const { return m_texts[size_t(field)]; }
    // What the user typed; clears the field's message. A field the user has touched is never overwritten by
    // a read that arrives later (the stored cost, the foreign prices).
    void setText(FormField field, const QString& text);
    bool isTouched(FormField field) const { return m_touched.count(field) > 0; }
    bool allowsFraction() const { return m_allowsFraction; }
    void setAllowsFraction(bool allows);
    const std::optional<QString>& categoryId() const { return m_categoryId; }
    void setCategoryId(const std::optional<QString>& id);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool showsInCatalog() const { return m_showInCatalog; }
    // Only an existing product's catalogue flag changes here; a new one is shown in the catalogue.
    void setShowInCatalog(bool show);
    // The message under `field` from the last save attempt; none when it passed.
    std::optional<QString> error(FormField field) const;
    // The pack size's suffix: the unit as typed, trimmed.
    QString packSuffix() const { return text(FormField::Unit).trimmed(); }
    // "Paquete, stock mínimo, catálogo" with ", descripción" or ", activo".
    QString moreOptionsSubtitle() const;
    bool isMoreOpen() const { return m_moreOpen; }
    void setMoreOpen(bool open);
    // The stored CUP price of the edited product from the product list; 0 when it is not there.
    Decimal storedPrice() const;

    // --- the photo: none is unchanged, empty bytes remove it, other bytes replace it
    const ProductPhotoDraft& photo() const { return m_photo; }
    const std::optional<QString>& storedPhoto() const { return m_photo.stored(); }
    const std::optional<QByteArray>& photoBytes() const { return m_photo.picked(); }
    void setPhotoBytes(const std::optional<QByteArray>& bytes);
    // What the thumbnail shows: the new bytes, or the stored address unless it is being removed.
    std::optional<QByteArray> shownPhotoBytes() const { return m_photo.shownBytes(); }
    std::optional<QString> shownPhotoAddress() const { return m_photo.shownAddress(); }
    bool canRemovePhoto() const { return m_photo.canRemove(); }
    QString photoCaption() const { return m_photo.caption(); }
    // "Mejorar foto" is offered for a photo not stored yet.
    bool canEnhancePhoto() const { return m_photo.canEnhance(); }
    bool isEnhancing() const { return m_enhancing; }
    // Enhances the photo not stored yet and lets the user choose between it and the picked one.
    QCoro::Task<EnhanceOutcome> enhancePhoto();

    // --- currencies
    const QString& currency(FormField field) const;
    // The foreign prices can be read and written: known (an empty map for sellers), not failed.
    bool fxReady() const;
    // CUP per unit of `currency`: 1 for CUP; the business's rate of the currency; for USD failing that the
    // device's current rate; none otherwise.
    std::optional<Decimal> rate(const QString& currency) const;
    // The note under the price or the cost; none in CUP.
    std::optional<QString> equivalent(FormField field) const;
    // The information line under the cost.
    QString currencyInfo() const;
    QList<CurrencyChoice> currencyChoices(FormField field) const;
    // Changes the price's or cost's currency, converting what is typed when both rates are known.
    void chooseCurrency(FormField field, const QString& currency);
    // A price or cost is, or was, in another currency than CUP: the foreign prices are written on save.
    bool needsFx() const;

    // --- barcode lookup (new products, admins only)
    bool isLookupRunning() const;
    bool isLookupNotFound() const;
    const std::optional<BarcodeHit>& hit() const;
    const QString& lastLookedUpCode() const;
    // Asks the shared base about `code` (trimmed) when creating, as an admin, for 8 to 14 digits not asked
    // about last; an answer that comes after the code was changed is dropped.
    QCoro::Task<> lookup(QString code);
    // Fills the empty fields from the hit, then drops it.
    void useHit();
    void dismissHit();

    // --- state
    bool isBusy() const { return m_busy; }
    // Deleting shares the busy flag with saving.
    void setBusy(bool busy);
    bool isSaved() const { return m_saved; }
    int shakeCount() const { return m_shake; }
    // The 17 values that decide whether anything changed, joined with U+0001.
    QString fingerprint() const;
    // Something changed since the form was opened (or loaded) and it was not saved.
    bool isDirty() const;

    // Leaving asks first while there are unsaved changes.
    bool needsLeaveConfirmation() const { return isDirty(); }
    // True when the form may go: nothing to lose, or the user chose to discard.
    QCoro::Task<bool> confirmLeave();
    // A back request: closes through the host unless the user keeps the form.
    QCoro::Task<bool> leave();

    // Checks, stores, then tells and closes; see SaveOutcome. An edited product is not saved before it has
    // loaded (Ignored, with a word to the user).
    QCoro::Task<SaveOutcome> save();

signals:
    // Anything shown changed.
    void changed();
    // The flow itself put new texts into fields (loading, a hit, a currency switch): views take them.
    void textsReplaced();

private:
    struct Prepared;

    void tryLoad();
    void startBackgroundReads(const QString& businessId);
    static QCoro::Task<> readCost(QPointer<ProductFormFlow> self,
                                  std::shared_ptr<ProductRepository> repository, QString businessId,
                                  QString productId);
    static QCoro::Task<> readFx(QPointer<ProductFormFlow> self, QString productId);
    // Applies what a background read brought, keeping a clean form clean.
    void applyLoaded(const std::function<void()>& apply);
    void replaceText(FormField field, const QString& text);
    void takeSnapshot();
    bool validate();
    std::optional<QString> missingRate() const;
    Prepared prepare() const;

    ProviderContainer& m_container;
    ProductFormHost* m_host;
    bool m_editing;
    std::optional<QString> m_productId;

    std::array<QString, kFormFieldCount> m_texts;
    std::set<FormField> m_touched;
    std::map<FormField, QString> m_errors;
    bool m_allowsFraction = false;
    std::optional<QString> m_categoryId;
    bool m_active = true;
    bool m_showInCatalog = true;
    ProductPhotoDraft m_photo;

    BarcodeLookupFlow* m_barcode;

    bool m_busy = false;
    bool m_saved = false;
    int m_shake = 0;
    bool m_loaded = false;
    bool m_moreOpen = false;
    bool m_enhancing = false;

    QString m_priceCurrency = QStringLiteral("CUP");
    QString m_costCurrency = QStringLiteral("CUP");
    QString m_loadedPriceCurrency = QStringLiteral("CUP");
    QString m_loadedCostCurrency = QStringLiteral("CUP");
    std::optional<QString> m_snapshot;

    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
