/*
 * Shows a province list and a municipality list read from cubaGeoProvider, with a busy bar while
 * the data loads and an error text if it fails. A pick does not change the stored values: it goes
 * to the caller's callback, and the boxes follow only when the caller hands values back through
 * setValues. refresh is the one path that redraws, and it shows the bar, the error or the form.
 */
#include "features/catalog/ui/location_picker.h"

#include "app/errors/friendly_error.h"
#include "app/ui/combo_field.h"
#include "app/ui/labeled_field.h"
#include "features/catalog/data/cuba_geo.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace verallo {

namespace {

QComboBox* makeField(const QString& label, const QString& name, QVBoxLayout* layout, QWidget* parent) {
    auto* box = new ComboField;
    box->setObjectName(name);
    layout->addWidget(new LabeledField(label, box, parent));
    return box;
}

// Signals are blocked while the rows change, and the popup is closed before its rows go. Qt makes
// the first item added to an empty box current, so a call to select must follow to set the real
// choice.
void fill(QComboBox* box, const QStringList& items) {
    const QSignalBlocker quiet(box);
    box->hidePopup();
    box->clear();
    box->addItems(items);
}

// No value, or a value the list does not hold, gives index -1, which leaves the box without a
// choice: with items A and B, the value C selects nothing and B selects index 1.
void select(QComboBox* box, const QStringList& items, const std::optional<QString>& value) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(value ? int(items.indexOf(*value)) : -1);
}

} // namespace

LocationPicker::LocationPicker(ProviderContainer& container, std::optional<QString> province,
                               std::optional<QString> municipality, ChangeCallback onChanged, QWidget* parent)
    : QWidget(parent), m_province(std::move(province)), m_municipality(std::move(municipality)),
      m_onChanged(std::move(onChanged)), m_loading(new QProgressBar(this)), m_error(formErrorLabel()),
      m_form(new QWidget(this)), m_watch(container, this, [this] { refresh(); }) {
    m_loading->setObjectName(QStringLiteral("loading"));
    // Equal limits of 0 make Qt draw a busy bar without a known progress.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);

    m_error->setObjectName(QStringLiteral("error"));

    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(14);
    m_provinceBox = makeField(QStringLiteral("Provincia"), QStringLiteral("province"), form, m_form);
    m_municipalityBox = makeField(QStringLiteral("Municipio"), QStringLiteral("municipality"), form, m_form);
    // `activated` comes only from the user: filling and selecting below never reach the caller.
    connect(m_provinceBox, &QComboBox::activated, this, [this](int index) { provinceActivated(index); });
    connect(m_municipalityBox, &QComboBox::activated, this,
            [this](int index) { municipalityActivated(index); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_loading);
    layout->addWidget(m_error);
    layout->addWidget(m_form);
    // This comes last because it may reach both boxes and the form at once, when the data is
    // already there.
    refresh();
}

// The callback is not called from here, so a caller may use this inside its own callback without
// starting a loop.
void LocationPicker::setValues(std::optional<QString> province, std::optional<QString> municipality) {
    m_province = std::move(province);
    m_municipality = std::move(municipality);
    refresh();
}

void LocationPicker::refresh() {
    m_watch.watch(cubaGeoProvider)
        .when([this](const GeoMap& geo) { showData(geo); }, [this] { showOnly(m_loading); },
              [this](const std::exception_ptr& error) {
                  m_error->setText(friendlyError(error));
                  showOnly(m_error);
              });
}

void LocationPicker::showData(const GeoMap& geo) {
    const QStringList provinces = geo.provinces();
    // provinceActivated turns a row index into a name through m_provinceItems, so that list must
    // keep matching the rows of the box.
    if (provinces != m_provinceItems) {
        fill(m_provinceBox, provinces);
        m_provinceItems = provinces;
    }
    // Selected again even when the list is unchanged: the box already displays the user's pick,
    // and this puts back the stored value if the caller did not take it.
    select(m_provinceBox, m_provinceItems, m_province);

    // Another province starts the municipality list afresh, even when both lists read the same.
    const QStringList municipalities = m_province ? geo.municipalities(*m_province) : QStringList();
    // Going from a province to none empties the list here, and the box is disabled below.
    if (m_province != m_municipalitiesOf || municipalities != m_municipalityItems) {
        fill(m_municipalityBox, municipalities);
        m_municipalitiesOf = m_province;
        m_municipalityItems = municipalities;
    }
    select(m_municipalityBox, m_municipalityItems, m_municipality);
    m_municipalityBox->setEnabled(m_province.has_value());
    showOnly(m_form);
}

void LocationPicker::showOnly(QWidget* part) {
    for (QWidget* each : {static_cast<QWidget*>(m_loading), static_cast<QWidget*>(m_error), m_form})
        each->setVisible(each == part);
}

// A new province is reported without a municipality, since the one chosen before belongs to the
// former province's list.
void LocationPicker::provinceActivated(int index) {
    if (index < 0 || index >= m_provinceItems.size() || !m_onChanged)
        return;
    m_onChanged(m_provinceItems[index], std::nullopt);
}

void LocationPicker::municipalityActivated(int index) {
    if (index < 0 || index >= m_municipalityItems.size() || !m_onChanged)
        return;
    m_onChanged(m_province, m_municipalityItems[index]);
}

} // namespace verallo
