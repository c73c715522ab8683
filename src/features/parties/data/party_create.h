#pragma once

#include "core/backend/repeat_safe_write.h"
#include "features/parties/data/party_input.h"
#include "features/parties/data/party_record.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace verallo {

// Whether the server's record holds what an editor saved of the person: its name, phone and notes.
bool holdsParty(const PartyRecord& record, const PartyInput& input);

// Deletes the person `id` through `remove` (the "delete_…" of its kind). A second deletion is refused as not
// found, so the deletion is made safe to repeat: after a failure that may hide it, the ids `listed` gives
// then tell whether the person is gone, and it is sent again once when the person is still there.
QCoro::Task<> deleteParty(QString id, std::function<QCoro::Task<>()> remove,
                          std::function<QCoro::Task<QSet<QString>>()> listed);

// Saves a person through `save` (the "upsert_…" of its kind, with the input given). An edit is safe to repeat
// as it is: the server knows it by its id. A new person carries no key, so it goes through `create`, kept by
// the editor across its presses: after a failure that may hide the creation, the people `list` gives then
// are compared with those there were before the attempt (`known`, the list as the screen holds it, else
// read just before), and a new one holding the input is the one created. When an earlier unknown attempt
// turns out to have created the person with other texts than the ones now typed, the new texts are saved
// onto it. The person's id.
template <class Input, class Party>
QCoro::Task<QString> saveParty(RepeatSafeWrite<std::pair<QString, Input>> create, Input input,
                               std::function<QCoro::Task<QString>(Input)> save,
                               std::function<QCoro::Task<QList<Party>>()> list,
                               std::optional<QList<Party>> known = std::nullopt) {
    if (input.id)
        co_return co_await save(input);
    // The ids there were before the attempt; none until they are known (then nothing was sent).
    auto before = std::make_shared<std::optional<QSet<QString>>>();
    const auto idsOf = [](const QList<Party>& people) {
        QSet<QString> ids;
        for (const Party& party : people)
            ids.insert(party.id());
        return ids;
    };
    const auto send = [before, save, list, input, known, idsOf]() -> QCoro::Task<std::pair<QString, Input>> {
        *before = idsOf(known ? *known : co_await list());
        co_return std::make_pair(co_await save(input), input);
    };
    const auto find = [before, list, input]() -> QCoro::Task<std::optional<std::pair<QString, Input>>> {
        if (!*before)
            co_return std::nullopt;
        for (const Party& party : co_await list())
            if (!(*before)->contains(party.id()) && holdsParty(party, input))
                co_return std::make_pair(party.id(), input);
        co_return std::nullopt;
    };
    const std::pair<QString, Input> created = co_await create.run(send, find);
    if (created.second == input)
        co_return created.first;
    Input edit = input;
    edit.id = created.first;
    co_return co_await save(edit);
}

} // namespace verallo
