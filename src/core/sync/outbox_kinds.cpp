/*
 * Keeps operation kinds in a map by name and refreshes in a vector in order of registration, with
 * one registry shared by the whole process; lookups return pointers into these containers, or null
 * for an unknown name.
 */
#include "core/sync/outbox_kinds.h"

#include "core/errors.h"
#include "core/json/json_parse.h"

#include <algorithm>

namespace verallo {

void OutboxKindRegistry::add(OutboxKind kind) {
    // Copied first, since the next call needs the name as key while kind is moved from.
    const QString name = kind.kind;
    m_kinds.insert_or_assign(name, std::move(kind));
}

void OutboxKindRegistry::addRefresh(SyncRefresh refresh) {
    auto same = std::find_if(m_refreshes.begin(), m_refreshes.end(),
                             [&](const SyncRefresh& known) { return known.name == refresh.name; });
    if (same != m_refreshes.end())
        *same = std::move(refresh);
    else
        m_refreshes.push_back(std::move(refresh));
}

void OutboxKindRegistry::clear() {
    m_kinds.clear();
    m_refreshes.clear();
}

const OutboxKind* OutboxKindRegistry::find(const QString& kind) const {
    auto it = m_kinds.find(kind);
    return it == m_kinds.end() ? nullptr : &it->second;
}

const SyncRefresh* OutboxKindRegistry::findRefresh(const QString& name) const {
    auto it = std::find_if(m_refreshes.begin(), m_refreshes.end(),
                           [&](const SyncRefresh& known) { return known.name == name; });
    // Points into the vector, so it must not be kept across clear or an addRefresh that may grow
    // it.
    return it == m_refreshes.end() ? nullptr : &*it;
}

Json outboxPayload(const QString& text) {
    std::optional<Json> parsed = tryParseJson(text.toUtf8());
    // Valid JSON of another type, such as [1], is refused like unparsable text.
    if (!parsed || !parsed->is_object())
        throw FormatException(QStringLiteral("Outbox payload is not a JSON object"), text);
    return std::move(*parsed);
}

OutboxKindRegistry& outboxKinds() {
    static OutboxKindRegistry registry;
    return registry;
}

} // namespace verallo
