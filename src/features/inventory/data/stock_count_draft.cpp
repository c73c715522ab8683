/*
 * Holds the stock count draft's stored form and the rules for typed quantities. toStored() writes
 * the draft as JSON and fromStored() reads it back, falling back to a fresh draft when the main
 * fields are unusable. readCountInput() turns dialog text into the plain decimal text kept in the
 * counts, or into a removal or a refusal. Quantities stay text throughout, so storing and
 * reloading does not alter them.
 */
#include "features/inventory/data/stock_count_draft.h"

#include "core/json/json.h"
#include "core/money/money.h"
#include "core/money/number_input.h"

#include <QUuid>

namespace verallo {

namespace {

Json countsJson(const std::map<QString, QString>& counts) {
    Json json = Json::object();
    for (const auto& [product, quantity] : counts)
        json[sstr(product)] = sstr(quantity);
    return json;
}

// The counts of `json`; none when it is not an object of texts.
std::optional<std::map<QString, QString>> countsOf(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    std::map<QString, QString> counts;
    for (const auto& [product, quantity] : json.items()) {
        // One entry that is not text rejects the whole map, so a count is not silently missing
        // from the rest.
        if (!quantity.is_string())
            return std::nullopt;
        counts.emplace(qstr(product), qstr(quantity.get<std::string>()));
    }
    return counts;
}

} // namespace

StockCountDraft StockCountDraft::fresh() {
    return StockCountDraft{QUuid::createUuid().toString(QUuid::WithoutBraces), {}, {}, std::nullopt};
}

StockCountDraft StockCountDraft::fromStored(const QString& stored) {
    if (stored.isEmpty())
        return fresh();
    // With exceptions off, broken text parses to a discarded value, which the object test below
    // turns away.
    const Json json = Json::parse(sstr(stored), nullptr, false);
    if (!json.is_object())
        return fresh();
    const Json& counts = json.value("counts", Json());
    const Json& id = json.value("id", Json());
    const Json& note = json.value("note", Json());
    if (!counts.is_object() || !(id.is_null() || id.is_string()) || !(note.is_null() || note.is_string()))
        return fresh();
    // Starting from a fresh draft means a stored form without an id still gets a usable one.
    StockCountDraft draft = fresh();
    if (id.is_string())
        draft.id = qstr(id.get<std::string>());
    if (note.is_string())
        draft.note = qstr(note.get<std::string>());
    const std::optional<std::map<QString, QString>> read = countsOf(counts);
    if (!read)
        return fresh();
    draft.counts = *read;
    // An unreadable record of what was sent cannot say the draft is unchanged: the next edit takes a new id.
    if (const Json& sent = json.value("sent", Json()); !sent.is_null()) {
        const Json& sentNote = sent.is_object() ? sent.value("note", Json()) : Json();
        const std::optional<std::map<QString, QString>> sentCounts =
            sent.is_object() ? countsOf(sent.value("counts", Json())) : std::nullopt;
        draft.sent = sentCounts && sentNote.is_string() ? Sent{qstr(sentNote.get<std::string>()), *sentCounts}
                                                        : Sent{QStringLiteral("\u0001"), {}};
    }
    return draft;
}

QString StockCountDraft::toStored() const {
    if (counts.empty())
        return {};
    Json stored{{"id", sstr(id)}, {"note", sstr(note)}, {"counts", countsJson(counts)}};
    if (sent)
        stored["sent"] = Json{{"note", sstr(sent->note)}, {"counts", countsJson(sent->counts)}};
    return qstr(stored.dump());
}

CountInput readCountInput(const QString& typed, bool allowsFraction) {
    if (typed.trimmed() == QLatin1String("-"))
        return CountRemoved{};
    const std::optional<Decimal> number = Money::tryParse(typed);
    if (!number || number->isNegative())
        return CountRefused{stock_count_text::kNotANumber};
    // Compares values, not typed digits: 2.1234 rounds to 2.123 and is refused, while 2.5 is
    // unchanged and passes.
    if (number->round(3) != *number)
        return CountRefused{stock_count_text::kTooManyDecimals};
    if (!allowsFraction && !number->isInteger())
        return CountRefused{stock_count_text::kWholeUnits};
    // An empty refusal means the shared quantity rule accepts the number.
    if (QString refusal =
            refusalOf(*number, NumberRule::quantity(QStringLiteral("Cantidad contada"), !allowsFraction));
        !refusal.isEmpty())
        return CountRefused{refusal};
    return number->toString();
}

} // namespace verallo
