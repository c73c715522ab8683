#pragma once

#include "core/state/state.h"
#include "features/products/ui/product_form_flow.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace verallo {

class AnimatedSize;
class CategoryField;
class FoldHeader;
class FormFieldBox;
class IconButton;
class KeyButton;
class ProductDiscountSection;
class ProductPriceTiersSection;
class SoftDialog;
class ProductThumb;
class Shake;
class TextBlock;

// Where the form leads.
struct ProductFormNavigation {
    // Leaves the form.
    std::function<void()> close;
    // Opens a page above the form ("/inventario/<id>").
    std::function<void(const QString& location)> push;
};

// The product form of "/productos/nuevo" and "/productos/<id>": a photo, the basic fields, cost and category,
// the barcode with its lookup, "Más opciones", the save button and, when editing, the links about the product
// and its deletion. It shows its flow and hands it what the user does; every field and button is reached
// with Tab, Enter in the last field saves (Ctrl+Enter or Ctrl+S anywhere), and Escape asks before leaving
// unsaved changes.
class ProductFormScreen : public QWidget, public ProductFormHost {
    Q_OBJECT
public:
    // Without `navigation` the form leads through the application's router.
    ProductFormScreen(ProviderContainer& container, std::optional<QString> productId,
                      ProductFormNavigation navigation = {}, QWidget* parent = nullptr);
    ~ProductFormScreen() override;

    ProductFormFlow* flow() const { return m_flow; }

    // --- what the user does besides typing
    QCoro::Task<> pickPhoto();
    QCoro::Task<> chooseUnit();
    QCoro::Task<> scan();
    QCoro::Task<> remove();
    QCoro::Task<> save();
    QCoro::Task<bool> leave();
    QCoro::Task<> enhancePhoto();
    void openInventory();
    // The statistics open the page that will hold them.
    void openStatistics();
    QCoro::Task<> openCostHistory();

    // --- ProductFormHost
    void showMessage(const QString& text, bool error) override;
    void celebrate() override;
    QCoro::Task<bool> confirmBelowCost() override;
    QCoro::Task<bool> confirmDiscard() override;
    void showEnhancing(bool running) override;
    QCoro::Task<bool> chooseEnhanced(QByteArray before, QByteArray after) override;
    void close() override;

    // --- parts, for tests and the gallery
    FormFieldBox* field(FormField field) const { return m_fields[size_t(field)]; }
    QToolButton* currencyButton(FormField field) const;
    ProductThumb* thumb() const { return m_thumb; }
    QWidget* photoButton() const { return m_photoButton; }
    TextBlock* photoCaption() const { return m_photoCaption; }
    QPushButton* enhanceButton() const { return m_enhance; }
    TextBlock* currencyInfo() const { return m_info; }
    CategoryField* categoryField() const { return m_category; }
    IconButton* scanButton() const { return m_scan; }
    QWidget* hitCard() const { return m_hitCard; }
    QPushButton* useHitButton() const { return m_useHit; }
    QPushButton* dismissHitButton() const { return m_dismissHit; }
    FoldHeader* moreHeader() const { return m_moreHeader; }
    AnimatedSize* moreBody() const { return m_moreBody; }
    QCheckBox* fractionSwitch() const { return m_fraction; }
    QCheckBox* catalogSwitch() const { return m_catalog; }
    QCheckBox* activeSwitch() const { return m_active; }
    ProductPriceTiersSection* tiersSection() const { return m_tiers; }
    // Null until the edited product is loaded.
    ProductDiscountSection* discountSection() const { return m_discount; }
    KeyButton* saveButton() const { return m_save; }
    Shake* saveShake() const { return m_shake; }
    QWidget* linksSection() const { return m_links; }
    QPushButton* costHistoryButton() const { return m_costHistory; }
    QPushButton* deleteButton() const { return m_delete; }
    IconButton* backButton() const { return m_back; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPhoto();
    QWidget* buildBasics();
    QWidget* buildCostAndCategory();
    QWidget* buildBarcode();
    QWidget* buildMoreOptions();
    QWidget* buildSave();
    QWidget* buildLinks();
    FormFieldBox* makeField(FormField field, const QString& label, const QString& hint, bool numeric);
    QToolButton* makeCurrencyButton(FormField field);
    void bindTexts();
    void refresh();
    void refreshHit();
    void revealHitCard();
    void refreshOnLoad();
    void guardLeaving();
    QCoro::Task<> backRequested();

    ProductFormFlow* m_flow;
    ProductFormNavigation m_navigation;
    QPointer<QWidget> m_pickingPhoto;
    bool m_tiersBuilt = false;
    bool m_guarded = false;
    bool m_focused = false;

    std::array<FormFieldBox*, kFormFieldCount> m_fields{};
    QToolButton* m_priceCurrency = nullptr;
    QToolButton* m_costCurrency = nullptr;
    IconButton* m_back = nullptr;
    QScrollArea* m_scroll = nullptr;
    TextBlock* m_title = nullptr;
    QWidget* m_photoButton = nullptr;
    ProductThumb* m_thumb = nullptr;
    std::optional<QByteArray> m_shownBytes;
    TextBlock* m_photoCaption = nullptr;
    QPushButton* m_enhance = nullptr;
    TextBlock* m_info = nullptr;
    CategoryField* m_category = nullptr;
    IconButton* m_scan = nullptr;
    AnimatedSize* m_hitBox = nullptr;
    QWidget* m_hitCard = nullptr;
    QVBoxLayout* m_hitLayout = nullptr;
    QPushButton* m_useHit = nullptr;
    QPushButton* m_dismissHit = nullptr;
    std::optional<BarcodeHit> m_shownHit;
    int m_shownHitState = -1;
    FoldHeader* m_moreHeader = nullptr;
    AnimatedSize* m_moreBody = nullptr;
    QWidget* m_moreChevron = nullptr;
    QCheckBox* m_fraction = nullptr;
    QCheckBox* m_catalog = nullptr;
    QCheckBox* m_active = nullptr;
    QVBoxLayout* m_moreColumn = nullptr;
    ProductPriceTiersSection* m_tiers = nullptr;
    ProductDiscountSection* m_discount = nullptr;
    QWidget* m_discountSlot = nullptr;
    QPointer<SoftDialog> m_enhancing;
    Shake* m_shake = nullptr;
    KeyButton* m_save = nullptr;
    QWidget* m_links = nullptr;
    QPushButton* m_costHistory = nullptr;
    QPushButton* m_delete = nullptr;
};

// The screen the route table shows for "/productos/nuevo" (none) and "/productos/:id".
QWidget* makeProductFormScreen(ProviderContainer& container, std::optional<QString> productId);

} // namespace verallo
