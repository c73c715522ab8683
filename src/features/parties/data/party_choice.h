#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace verallo {

// The choice made in a picker of people: a person (tapped or just made there, with the name it was saved with
// when the list may not hold it yet), or, with no id, nobody (the removal of a sale's customer, no supplier).
struct PartyChoice {
    PartyChoice() = default;
    PartyChoice(std::optional<QString> id, std::optional<QString> name = std::nullopt)
        : id(std::move(id)), name(std::move(name)) {}

    std::optional<QString> id;
    std::optional<QString> name;

    bool operator==(const PartyChoice& other) const = default;
};

// What a picker's dialog closes with for `choice`, and the choice a closed dialog carries: none when it was
// closed without one.
QVariant partyChoiceResult(const PartyChoice& choice);
std::optional<PartyChoice> partyChoiceFrom(const QVariant& result);

} // namespace verallo
