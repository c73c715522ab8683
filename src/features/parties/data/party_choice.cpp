/*
 * Carries a picker's choice through a dialog's untyped result and back. The "chosen" mark tells a
 * deliberate choice of nobody from a dialog closed without one.
 */
#include "features/parties/data/party_choice.h"

#include <QVariantMap>

namespace verallo {

namespace {

const QString kChosen = QStringLiteral("chosen");
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");

} // namespace

QVariant partyChoiceResult(const PartyChoice& choice) {
    QVariantMap result{{kChosen, true}};
    // Absent fields get no key, so choosing nobody gives a map with only "chosen".
    if (choice.id)
        result.insert(kId, *choice.id);
    if (choice.name)
        result.insert(kName, *choice.name);
    return result;
}

std::optional<PartyChoice> partyChoiceFrom(const QVariant& result) {
    const QVariantMap map = result.toMap();
    // A result that holds no map converts to an empty one and ends here.
    if (!map.value(kChosen).toBool())
        return std::nullopt;
    PartyChoice choice;
    if (map.contains(kId))
        choice.id = map.value(kId).toString();
    if (map.contains(kName))
        choice.name = map.value(kName).toString();
    return choice;
}

} // namespace verallo
