#pragma once

#include "app/ui/hub_page.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace verallo {

class CatalogRow;
class CatalogSettingsFlow;
class EmptyState;
class IconButton;
class KeyButton;
class ReviewsSection;
class TextBlock;

// The status card of the catalogue: a diagonal gradient, blue while published and grey while not, that
// passes from one to the other; its title, its text and, once published, the public link with "Compartir"
// and "Copiar enlace".
class CatalogStatusCard : public QWidget {
    Q_OBJECT
public:
    explicit CatalogStatusCard(QWidget* parent = nullptr);

    void setPublished(bool published, const QString& link);
    bool isPublished() const { return m_published; }
    QLabel* link() const { return m_link; }
    KeyButton* shareButton() const { return m_share; }
    IconButton* copyButton() const { return m_copy; }
    TextBlock* title() const { return m_title; }

signals:
    void shareRequested();
    void copyRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_published = false;
    bool m_shown = false;
    qreal m_blend = 0;
    QVariantAnimation m_animation;
    TextBlock* m_title;
    TextBlock* m_text;
    QLabel* m_link;
    QWidget* m_actions;
    KeyButton* m_share;
    IconButton* m_copy;
};

// "Catálogo": publishing the shop's public catalogue under a link name, with a WhatsApp number and a message
// for customers; its link to share and copy; the ways to its design and its delivery; what customers see of
// the products; and the customers' reviews.
class CatalogScreen : public HubPage {
    Q_OBJECT
public:
    explicit CatalogScreen(ProviderContainer& container, QWidget* parent = nullptr);

    CatalogSettingsFlow* flow() const { return m_flow; }
    EmptyState* failure() const { return m_failure; }
    // The moderators' banner; hidden unless the platform hid the catalogue.
    QWidget* moderationBanner() const { return m_banner; }
    QLabel* moderationText() const { return m_bannerText; }
    CatalogStatusCard* statusCard() const { return m_status; }
    CatalogRow* designRow() const { return m_design; }
    CatalogRow* deliveryRow() const { return m_delivery; }
    CatalogRow* productsRow() const { return m_products; }
    CatalogRow* photosRow() const { return m_photos; }
    QLineEdit* slugField() const { return m_slug; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* noteField() const { return m_note; }
    KeyButton* saveButton() const { return m_save; }
    QPushButton* unpublishButton() const { return m_unpublish; }
    ReviewsSection* reviews() const { return m_reviews; }

    QCoro::Task<> save(bool enabled);
    void share();
    void copyLink();

private:
    void refresh();
    void fillFields();
    QWidget* buildForm(ProviderContainer& container);

    CatalogSettingsFlow* m_flow;
    QStackedWidget* m_pages;
    EmptyState* m_failure;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    CatalogStatusCard* m_status = nullptr;
    CatalogRow* m_design = nullptr;
    CatalogRow* m_delivery = nullptr;
    CatalogRow* m_products = nullptr;
    CatalogRow* m_photos = nullptr;
    QLineEdit* m_slug = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_noteCount = nullptr;
    KeyButton* m_save = nullptr;
    QPushButton* m_unpublish = nullptr;
    ReviewsSection* m_reviews = nullptr;
};

// The screen of the route "/mas/catalogo".
QWidget* buildCatalogScreen(ProviderContainer& container);

} // namespace verallo
