#pragma once

#include "app/ui/hub_page.h"
#include "features/branding/data/branding_flow.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class BrandPreview;
class GroupedSection;
class IconButton;
class KeyButton;
class LocationPicker;
class ProviderContainer;
class SettingsRow;

// "Personalizar negocio" ("/mas/personalizar"), the administrator's page of the shop's public identity: the
// location, the time zone, the name (two changes in 30 days, counted by the server), the catalogue's brand
// (profile picture, cover, banners, accent colour and texts, saved together) and the featured products.
// Pictures are re-made as JPEG before they leave the device; previews come from the backend's own store only.
class BrandingScreen : public HubPage {
    Q_OBJECT
public:
    explicit BrandingScreen(ProviderContainer& container, QWidget* parent = nullptr);

    BrandingFlow* flow() const { return m_flow; }
    // The loader, the error or the page, whichever shows.
    QWidget* currentContent() const;
    LocationPicker* locationPicker() const { return m_location; }
    QPushButton* saveLocationButton() const { return m_saveLocation; }
    QComboBox* zoneChoice() const { return m_zone; }
    SettingsRow* nameRow() const { return m_nameRow; }
    QPlainTextEdit* taglineField() const { return m_tagline; }
    QPlainTextEdit* promoField() const { return m_promo; }
    KeyButton* saveButton() const { return m_save; }
    QList<QPushButton*> accentButtons() const { return m_swatches; }
    QPushButton* defaultAccentButton() const { return m_defaultAccent; }
    QWidget* addBannerRow() const { return m_addBanner; }
    QList<IconButton*> featuredStars() const;

    // The two dialogs of a rename, then the rename.
    QCoro::Task<> askName();
    // Picks a picture for `slot` and uploads it.
    QCoro::Task<> pickImage(BrandSlot slot, int maxWidth);

private:
    QWidget* buildPage();
    QWidget* imageRow(const QString& title, BrandSlot slot, QSize preview, bool round, int maxWidth);
    void refresh();
    void fillBanners();
    void fillProducts();
    void report(const std::optional<BrandingOutcome>& outcome);

    ProviderContainer& m_container;
    BrandingFlow* m_flow;
    QStackedWidget* m_stack;
    QWidget* m_loader;
    QWidget* m_error = nullptr;
    QWidget* m_page = nullptr;
    QProgressBar* m_uploading = nullptr;
    LocationPicker* m_location = nullptr;
    QPushButton* m_saveLocation = nullptr;
    QComboBox* m_zone = nullptr;
    QWidget* m_zoneLoader = nullptr;
    SettingsRow* m_nameRow = nullptr;
    GroupedSection* m_nameGroup = nullptr;
    QList<QPushButton*> m_swatches;
    QPushButton* m_defaultAccent = nullptr;
    QPlainTextEdit* m_tagline = nullptr;
    QPlainTextEdit* m_promo = nullptr;
    QVBoxLayout* m_banners = nullptr;
    QWidget* m_addBanner = nullptr;
    QVBoxLayout* m_products = nullptr;
    KeyButton* m_save = nullptr;
    // The parts of an image row that follow the brand.
    struct ImageRowParts {
        BrandSlot slot;
        QPointer<BrandPreview> preview;
        QPointer<QPushButton> pick;
        QPointer<QPushButton> remove;
    };
    std::vector<ImageRowParts> m_imageRows;
    int m_shownBanners = -1;
    QList<QString> m_shownProducts;
};

} // namespace verallo
