#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

// One unit a product can be sold by. `value` is what the product stores.
struct UnitEntry {
    QString group;
    QString label;
    std::optional<QString> symbol;
    QString value;

    // "Kilogramo (kg)", or the label alone without a symbol.
    QString title() const;

    bool operator==(const UnitEntry& other) const = default;
};

// The 73 units the picker offers, group by group: "Conteo", "Peso", "Volumen", "Longitud", "Área", "Otros".
const QList<UnitEntry>& unitCatalogue();

// The values of the catalogue, for matching quantity texts against.
const QSet<QString>& unitValues();

// The values offered first, in this order: "unidad", "lb", "kg", "l", "caja", "paquete", "botella".
const QStringList& mostUsedUnits();

// The catalogue entry of `value`; none for a unit typed by the user.
std::optional<UnitEntry> unitEntryOf(const QString& value);

// The entries, in catalogue order, whose label, symbol or value holds the folded `query` (accents and case
// aside); every entry for a blank query.
QList<UnitEntry> matchUnits(const QString& query);

} // namespace verallo
