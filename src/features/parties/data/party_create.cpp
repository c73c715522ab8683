/*
 * Compares a saved person with what was typed, and deletes one by pairing the request with a
 * lookup that can confirm it after an unclear failure.
 */
#include "features/parties/data/party_create.h"

namespace verallo {

bool holdsParty(const PartyRecord& record, const PartyInput& input) {
    // Only the record is trimmed, as the input already is; an absent phone matches an empty one.
    return record.name().trimmed() == input.name &&
           record.phone().trimmed() == input.phone.value_or(QString()) &&
           record.notes().trimmed() == input.notes.value_or(QString());
}

QCoro::Task<> deleteParty(QString id, std::function<QCoro::Task<>()> remove,
                          std::function<QCoro::Task<QSet<QString>>()> listed) {
    const auto send = [remove]() -> QCoro::Task<bool> {
        co_await remove();
        co_return true;
    };
    const auto find = [id, listed]() -> QCoro::Task<std::optional<bool>> {
        // Still listed means the deletion did not happen, so nothing is confirmed.
        if ((co_await listed()).contains(id))
            co_return std::nullopt;
        co_return true;
    };
    co_await RepeatSafeWrite<bool>().run(send, find);
}

} // namespace verallo
