/*
 * Declares the catalogue design editor: a body widget that arranges form and preview by width, and
 * the screen that puts the editor's sections into it. The sections are handed out through plain
 * getters, while a single CustomizeCatalogFlow, also exposed, is the state they work on. Saving,
 * resetting, picking a photo and leaving are coroutines, so each can suspend and let the event
 * loop run before it finishes. The pointers that start as null belong to the editor proper; the
 * others have no initial value and have to be set by the constructor.
 */
#pragma once

#include "app/ui/hub_page.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace verallo {

class CatalogPreview;
class CustomizeCatalogFlow;
class EmptyState;
class HoursSection;
class ImagesSection;
class KeyButton;
class LookSection;
class MessageSection;
class PaletteSection;
class ProductsSection;
class TextsSection;

// The form beside the live preview from 760 px wide, else the preview above the form (collapsed while the
// on-screen keyboard is up).
class DesignBody : public QWidget {
    Q_OBJECT
public:
    // The limit is inclusive: a body 760 px wide counts as wide, one of 759 px as narrow.
    static constexpr int kWideFrom = 760;
    static constexpr int kPreviewWidth = 400;

    DesignBody(QWidget* form, QWidget* preview, QWidget* parent = nullptr);
    // Computed from the current width at each call, so there is no stored flag that could lag
    // behind a resize.
    bool isWide() const { return width() >= kWideFrom; }
    void setKeyboardUp(bool up);
    bool isKeyboardUp() const { return m_keyboardUp; }
    QScrollArea* formScroll() const { return m_formScroll; }
    QScrollArea* previewScroll() const { return m_previewScroll; }
    QLabel* previewHeading() const { return m_heading; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QScrollArea* m_formScroll;
    QScrollArea* m_previewScroll;
    QWidget* m_preview;
    QLabel* m_heading;
    bool m_keyboardUp = false;
    qreal m_narrowShare = 1;
    QVariantAnimation m_collapse;
};

// "Personalizar mi catálogo": the design editor of the public catalogue with its live preview, for the
// shop's administrators.
class CustomizeCatalogScreen : public HubPage {
    Q_OBJECT
public:
    explicit CustomizeCatalogScreen(ProviderContainer& container, QWidget* parent = nullptr);

    CustomizeCatalogFlow* flow() const { return m_flow; }
    QStackedWidget* pages() const { return m_pages; }
    EmptyState* denied() const { return m_denied; }
    EmptyState* failure() const { return m_failure; }
    DesignBody* body() const { return m_body; }
    CatalogPreview* preview() const { return m_preview; }
    PaletteSection* palette() const { return m_palette; }
    LookSection* look() const { return m_look; }
    ImagesSection* images() const { return m_images; }
    TextsSection* texts() const { return m_texts; }
    HoursSection* hours() const { return m_hours; }
    ProductsSection* products() const { return m_products; }
    MessageSection* message() const { return m_message; }
    QPushButton* barSave() const { return m_barSave; }
    KeyButton* saveButton() const { return m_save; }
    QPushButton* resetButton() const { return m_reset; }
    QWidget* errorBanner() const { return m_banner; }
    QLabel* errorText() const { return m_bannerText; }
    QProgressBar* uploadBar() const { return m_upload; }

    // These run as coroutines on the user interface thread: other events, a second click among
    // them, can be handled while one is suspended.
    QCoro::Task<> save();
    QCoro::Task<> reset();
    QCoro::Task<> photo(bool cover);
    // The user's way back: asks first when something is unsaved.
    QCoro::Task<bool> confirmLeave();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildEditor(ProviderContainer& container);
    void refresh();
    void takeFields();

    // No initializer here, unlike the section pointers below: reading this before the constructor
    // has set it would be undefined.
    CustomizeCatalogFlow* m_flow;
    QStackedWidget* m_pages;
    EmptyState* m_denied;
    EmptyState* m_failure;
    // Null until assigned, so the matching getter can return null and callers have to allow for
    // that.
    DesignBody* m_body = nullptr;
    CatalogPreview* m_preview = nullptr;
    PaletteSection* m_palette = nullptr;
    LookSection* m_look = nullptr;
    ImagesSection* m_images = nullptr;
    TextsSection* m_texts = nullptr;
    HoursSection* m_hours = nullptr;
    ProductsSection* m_products = nullptr;
    MessageSection* m_message = nullptr;
    QPushButton* m_barSave;
    KeyButton* m_save = nullptr;
    QPushButton* m_reset = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QProgressBar* m_upload = nullptr;
    bool m_guarded = false;
};

// The screen of the route "/mas/catalogo/personalizar".
QWidget* buildCustomizeCatalogScreen(ProviderContainer& container);

} // namespace verallo
