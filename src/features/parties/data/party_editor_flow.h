#pragma once

#include "core/state/state.h"
#include "core/text/trimmed.h"

#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace verallo {

// How a save of a person's editor ended; each editor adds what a save gives back.
struct PartySaveOutcome {
    enum class Kind {
        // Saved: the editor's own fields say what was saved.
        Saved,
        // Refused before any call: `message` says why; the editor stays open with what was typed.
        Invalid,
        // The server refused or could not be reached: `message` is the friendly text; the editor stays open.
        Failed,
        // No membership: nothing to save to.
        Skipped,
    };
    Kind kind = Kind::Skipped;
    QString message;
    std::exception_ptr error;
};

// The input of a check, or none with `outcome` Invalid and the refusal as its message.
template <class Input>
std::optional<Input> acceptedInput(std::variant<Input, QString> checked, PartySaveOutcome& outcome) {
    if (auto* refusal = std::get_if<QString>(&checked)) {
        outcome.kind = PartySaveOutcome::Kind::Invalid;
        outcome.message = *refusal;
        return std::nullopt;
    }
    return std::get<Input>(std::move(checked));
}

// What an editor of a person (a customer, a supplier) shares without its dialog: the record it edits (none
// for a new one), the texts it starts from and whether what was typed differs from them. `Form` holds at
// least the typed name, phone and notes.
template <class Party, class Form> class PartyEditorFlowOf {
public:
    static constexpr int kMaxName = 80;
    static constexpr int kMaxPhone = 40;
    static constexpr int kMaxNotes = 500;

    bool isNew() const { return !m_party; }
    // The texts of the record, or empty ones.
    const Form& initial() const { return m_initial; }
    bool isChanged(const Form& form) const { return form != m_initial; }

protected:
    PartyEditorFlowOf(ProviderContainer& container, std::optional<Party> party)
        : m_container(container), m_party(std::move(party)) {
        if (m_party) {
            m_initial.name = m_party->name();
            m_initial.phone = m_party->phone();
            m_initial.notes = m_party->notes();
        }
    }

    // What `form` would save of the person: the record's id, the trimmed name, and the phone and notes
    // trimmed, none when empty.
    template <class Input> Input inputOf(const Form& form) const {
        Input input;
        if (m_party)
            input.id = m_party->id();
        input.name = form.name.trimmed();
        input.phone = trimmedOrNone(form.phone);
        input.notes = trimmedOrNone(form.notes);
        return input;
    }

    ProviderContainer& m_container;
    std::optional<Party> m_party;
    Form m_initial;
};

} // namespace verallo
