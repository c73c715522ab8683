#include "features/parties/data/party_create.h"

namespace verallo {

bool holdsParty(const PartyRecord& record, const PartyInput& input) {
    return record.name().trimmed() == input.name &&
           record.phone().trimmed() == input.phone.value_or(QString()) &&
           record.notes().trimmed() == input.notes.value_or(QString());
}

} // namespace verallo
