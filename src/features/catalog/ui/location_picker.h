#pragma once

#include "app/state/provider_watcher.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;

namespace verallo {

class GeoMap;

// Two choice fields of the kit, "Provincia" above "Municipio", for the business's location. The caller owns
// the chosen values: the picker reports what the user picks and shows what the caller gives back through
// setValues; it never reports anything on its own, not even to drop a value the data does not hold.
class LocationPicker : public QWidget {
public:
    using ChangeCallback =
        std::function<void(std::optional<QString> province, std::optional<QString> municipality)>;

    LocationPicker(ProviderContainer& container, std::optional<QString> province,
                   std::optional<QString> municipality, ChangeCallback onChanged, QWidget* parent = nullptr);

    void setValues(std::optional<QString> province, std::optional<QString> municipality);
    const std::optional<QString>& province() const { return m_province; }
    const std::optional<QString>& municipality() const { return m_municipality; }

private:
    void refresh();
    void showData(const GeoMap& geo);
    void showOnly(QWidget* part);
    void provinceActivated(int index);
    void municipalityActivated(int index);

    std::optional<QString> m_province;
    std::optional<QString> m_municipality;
    ChangeCallback m_onChanged;

    QProgressBar* m_loading;
    QLabel* m_error;
    QWidget* m_form;
    QComboBox* m_provinceBox;
    QComboBox* m_municipalityBox;
    // What the combo boxes list now, to refill them only when it changes (an open list stays open).
    QStringList m_provinceItems;
    std::optional<QString> m_municipalitiesOf;
    QStringList m_municipalityItems;

    ProviderWatcher m_watch;
};

} // namespace verallo
