/*
 * Translates between an editor's input and the JSON of the save procedures, the parameters going
 * out and the id coming back.
 */
#include "features/parties/data/party_input.h"

#include "core/errors.h"
#include "core/json/json_fields.h"

namespace verallo {

Json partySaveParams(const QString& businessId, const PartyInput& input) {
    return Json{{"p_business", sstr(businessId)},
                {"p_id", textOrNull(input.id)},
                {"p_name", sstr(input.name)},
                {"p_phone", textOrNull(input.phone)},
                {"p_notes", textOrNull(input.notes)}};
}

QString savedPartyId(const Json& answer, const QString& procedure) {
    // Tested before the conversion, so the error names the procedure that answered wrongly.
    if (!answer.is_string())
        throw FormatException(procedure + QStringLiteral(" did not answer an id"));
    return qstr(answer.get<std::string>());
}

} // namespace verallo
