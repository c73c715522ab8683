#pragma once

#include "core/state/state.h"
#include "features/products/ui/product_form_flow.h"
#include "features/products/ui/product_form_parts.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace verallo {

class AnimatedSize;
class CategoryField;
class FoldHeader;
class FormFieldBox;
class IconButton;
class KeyButton;
class ProductDiscountSection;
class ProductFormBarcode;
class ProductFormBasics;
class ProductFormCost;
class ProductFormLinks;
class ProductFormMore;
class ProductFormPhoto;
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
// and its deletion; each section is a view of its own (product_form_*) over the one flow. The screen shows
// the flow and hands it what the user does; every field and button is reached with Tab, Enter in the last
// field saves (Ctrl+Enter or Ctrl+S anywhere), and Escape asks before leaving unsaved changes.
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
    // The product's own figures, titled with its name as the form holds it.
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
    FormFieldBox* field(FormField field) const { return m_fields.at(field); }
    QToolButton* currencyButton(FormField field) const;
    ProductThumb* thumb() const;
    QWidget* photoButton() const;
    TextBlock* photoCaption() const;
    QPushButton* enhanceButton() const;
    TextBlock* currencyInfo() const;
    CategoryField* categoryField() const;
    IconButton* scanButton() const;
    QWidget* hitCard() const;
    QPushButton* useHitButton() const;
    QPushButton* dismissHitButton() const;
    FoldHeader* moreHeader() const;
    AnimatedSize* moreBody() const;
    QCheckBox* fractionSwitch() const;
    QCheckBox* catalogSwitch() const;
    QCheckBox* activeSwitch() const;
    ProductPriceTiersSection* tiersSection() const;
    // Null until the edited product is loaded.
    ProductDiscountSection* discountSection() const;
    KeyButton* saveButton() const { return m_save; }
    Shake* saveShake() const { return m_shake; }
    QWidget* linksSection() const;
    QPushButton* costHistoryButton() const;
    QPushButton* deleteButton() const;
    IconButton* backButton() const { return m_back; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSave();
    void bindTexts();
    void refresh();
    void refreshOnLoad();
    void guardLeaving();
    QCoro::Task<> backRequested();

    ProductFormFlow* m_flow;
    ProductFormNavigation m_navigation;
    QPointer<QWidget> m_pickingPhoto;
    bool m_guarded = false;
    bool m_focused = false;

    product_form::Fields m_fields;
    IconButton* m_back = nullptr;
    QScrollArea* m_scroll = nullptr;
    TextBlock* m_title = nullptr;
    ProductFormPhoto* m_photo = nullptr;
    ProductFormBasics* m_basics = nullptr;
    ProductFormCost* m_cost = nullptr;
    ProductFormBarcode* m_barcode = nullptr;
    ProductFormMore* m_more = nullptr;
    ProductFormLinks* m_links = nullptr;
    QPointer<SoftDialog> m_enhancing;
    Shake* m_shake = nullptr;
    KeyButton* m_save = nullptr;
};

// The screen the route table shows for "/productos/nuevo" (none) and "/productos/:id".
QWidget* makeProductFormScreen(ProviderContainer& container, std::optional<QString> productId);

} // namespace verallo
