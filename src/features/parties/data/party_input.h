#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace verallo {

// A person (a customer, a supplier) as an editor saves it: texts already trimmed, the optional ones none when
// empty.
struct PartyInput {
    // None for a new person.
    std::optional<QString> id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> notes;

    bool operator==(const PartyInput& other) const = default;
};

// The parameters every "upsert_…" of a person takes, in order: "p_business", "p_id", "p_name", "p_phone" and
// "p_notes" (null for none).
Json partySaveParams(const QString& businessId, const PartyInput& input);
// The person's id an "upsert_…" answered: a text (FormatException "<procedure> did not answer an id" for
// anything else).
QString savedPartyId(const Json& answer, const QString& procedure);

} // namespace verallo
