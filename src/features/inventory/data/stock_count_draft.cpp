#include "features/inventory/data/stock_count_draft.h"

#include "core/json/json.h"
#include "core/money/money.h"
#include "core/money/number_input.h"

#include <QUuid>

namespace verallo {

StockCountDraft StockCountDraft::fresh() {
    return StockCountDraft{QUuid::createUuid().toString(QUuid::WithoutBraces), {}, {}};
}

StockCountDraft StockCountDraft::fromStored(const QString& stored) {
    if (stored.isEmpty())
        return fresh();
    const Json json = Json::parse(sstr(stored), nullptr, false);
    if (!json.is_object())
        return fresh();
    const Json& counts = json.value("counts", Json());
    const Json& id = json.value("id", Json());
    const Json& note = json.value("note", Json());
    if (!counts.is_object() || !(id.is_null() || id.is_string()) || !(note.is_null() || note.is_string()))
        return fresh();
    StockCountDraft draft = fresh();
    if (id.is_string())
        draft.id = qstr(id.get<std::string>());
    if (note.is_string())
        draft.note = qstr(note.get<std::string>());
    for (const auto& [product, quantity] : counts.items()) {
        if (!quantity.is_string())
            return fresh();
        draft.counts.emplace(qstr(product), qstr(quantity.get<std::string>()));
    }
    return draft;
}

QString StockCountDraft::toStored() const {
    if (counts.empty())
        return {};
    Json stored{{"id", sstr(id)}, {"note", sstr(note)}, {"counts", Json::object()}};
    for (const auto& [product, quantity] : counts)
        stored["counts"][sstr(product)] = sstr(quantity);
    return qstr(stored.dump());
}

CountInput readCountInput(const QString& typed, bool allowsFraction) {
    if (typed.trimmed() == QLatin1String("-"))
        return CountRemoved{};
    const std::optional<Decimal> number = Money::tryParse(typed);
    if (!number || number->isNegative())
        return CountRefused{stock_count_text::kNotANumber};
    if (number->round(3) != *number)
        return CountRefused{stock_count_text::kTooManyDecimals};
    if (!allowsFraction && !number->isInteger())
        return CountRefused{stock_count_text::kWholeUnits};
    if (QString refusal =
            refusalOf(*number, NumberRule::quantity(QStringLiteral("Cantidad contada"), !allowsFraction));
        !refusal.isEmpty())
        return CountRefused{refusal};
    return number->toString();
}

} // namespace verallo
