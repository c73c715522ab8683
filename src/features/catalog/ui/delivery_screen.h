#pragma once

#include "app/ui/hub_page.h"
#include "core/state/state.h"
#include "features/catalog/data/catalog_records.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace verallo {

class ChoiceChip;
class DeliveryFlow;
class EmptyState;
class FlowLayout;
class KeyButton;
class LabeledField;
class SearchField;
class TextBlock;
class ZoneList;

// "Entrega y recogida": whether the shop delivers home, priced by municipality, and whether customers pick
// up at its address. The controls edit a working copy in memory, sent whole by "Guardar"; nothing is stored
// on the device, and leaving with unsaved changes asks first.
class DeliveryScreen : public HubPage {
    Q_OBJECT
public:
    explicit DeliveryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    DeliveryFlow* flow() const { return m_flow; }
    // What a seller sees instead of the page.
    EmptyState* deniedState() const { return m_denied; }
    // What shows instead of the page when the configuration or the province list could not be read.
    EmptyState* placeholder() const { return m_placeholder; }
    QPushButton* barSaveButton() const { return m_barSave; }
    KeyButton* saveButton() const { return m_save; }
    QCheckBox* deliverySwitch() const { return m_delivery; }
    QCheckBox* pickupSwitch() const { return m_pickup; }
    QLineEdit* addressField() const { return m_address; }
    QLabel* addressCounter() const { return m_addressCount; }
    QWidget* zoneSection() const { return m_zoneSection; }
    QComboBox* provinceBox() const { return m_provinceBox; }
    // "Todos los municipios", then one chip per municipality of the chosen province.
    const QList<ChoiceChip*>& chips() const { return m_chips; }
    ChoiceChip* chip(const QString& label) const;
    QLineEdit* priceField() const { return m_price; }
    LabeledField* priceLabeled() const { return m_priceLabeled; }
    KeyButton* addButton() const { return m_add; }
    TextBlock* zonesHeading() const { return m_zonesHeading; }
    TextBlock* noZones() const { return m_noZones; }
    SearchField* searchField() const { return m_search; }
    TextBlock* noMatch() const { return m_noMatch; }
    ZoneList* zoneList() const { return m_zoneList; }

    QCoro::Task<> save();
    QCoro::Task<> editPrice(DeliveryZone zone);
    // The user's way back: asks first when there are unsaved changes.
    QCoro::Task<> leave();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildPage();
    QWidget* buildSwitches();
    QWidget* buildZoneSection();
    void refresh();
    void refreshForm();
    void refreshChips();
    void refreshZones();
    void fillAddress();
    void add();
    void guardLeaving();

    DeliveryFlow* m_flow;
    QStackedWidget* m_pages;
    EmptyState* m_denied;
    EmptyState* m_placeholder;
    QPushButton* m_barSave;
    KeyButton* m_save = nullptr;
    QWidget* m_settings = nullptr;
    QCheckBox* m_delivery = nullptr;
    QCheckBox* m_pickup = nullptr;
    QWidget* m_addressBox = nullptr;
    QLineEdit* m_address = nullptr;
    QLabel* m_addressCount = nullptr;
    QWidget* m_zoneSection = nullptr;
    QWidget* m_addCard = nullptr;
    QComboBox* m_provinceBox = nullptr;
    QStringList m_provinceItems;
    QWidget* m_provinceForm = nullptr;
    QWidget* m_chipBox = nullptr;
    FlowLayout* m_chipFlow = nullptr;
    QList<ChoiceChip*> m_chips;
    std::optional<QString> m_chipsOf;
    QLineEdit* m_price = nullptr;
    LabeledField* m_priceLabeled = nullptr;
    KeyButton* m_add = nullptr;
    TextBlock* m_zonesHeading = nullptr;
    TextBlock* m_noZones = nullptr;
    QWidget* m_zonesBox = nullptr;
    SearchField* m_search = nullptr;
    TextBlock* m_noMatch = nullptr;
    ZoneList* m_zoneList = nullptr;
    TextBlock* m_tapHint = nullptr;
    bool m_guarded = false;
};

// The screen of the route "/mas/catalogo/entrega".
QWidget* buildDeliveryScreen(ProviderContainer& container);

} // namespace verallo
