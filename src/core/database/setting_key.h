#pragma once

#include "core/database/app_database.h"
#include "core/json/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

// How a value of type T is kept as the text of a key-value row. `decode` gives none for a text that is not
// such a value; the key's default stands in for it.
template <typename T> struct SettingCodec;

template <> struct SettingCodec<QString> {
    static QString encode(const QString& value) { return value; }
    static std::optional<QString> decode(const QString& text) { return text; }
};

// A text that may be absent: the empty text clears it.
template <> struct SettingCodec<std::optional<QString>> {
    static QString encode(const std::optional<QString>& value) { return value.value_or(QString()); }
    static std::optional<std::optional<QString>> decode(const QString& text) {
        return text.isEmpty() ? std::optional<QString>() : std::optional<QString>(text);
    }
};

// "1" on, "0" off; any other text is not a switch.
template <> struct SettingCodec<bool> {
    static QString encode(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
    static std::optional<bool> decode(const QString& text) {
        if (text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
};

// A JSON document in its compact text form.
template <> struct SettingCodec<Json> {
    static QString encode(const Json& value) { return qstr(value.dump()); }
    static std::optional<Json> decode(const QString& text) {
        Json parsed = Json::parse(sstr(text), nullptr, false);
        if (parsed.is_discarded())
            return std::nullopt;
        return parsed;
    }
};

// A list of texts as a JSON array; elements that are not texts are passed over, and any other document is not
// such a list.
template <> struct SettingCodec<QStringList> {
    static QString encode(const QStringList& value) {
        Json list = Json::array();
        for (const QString& text : value)
            list.push_back(sstr(text));
        return qstr(list.dump());
    }
    static std::optional<QStringList> decode(const QString& text) {
        const Json list = Json::parse(sstr(text), nullptr, false);
        if (!list.is_array())
            return std::nullopt;
        QStringList texts;
        for (const Json& element : list)
            if (element.is_string())
                texts << qstr(element.get<std::string>());
        return texts;
    }
};

// One key of the key-value store with the type of its value: its name, how the value is written and read, and
// what a missing or unreadable value reads as. Each feature declares its own keys beside its code.
template <typename T> class SettingKey {
public:
    explicit SettingKey(QString name, T defaultValue = T{})
        : m_name(std::move(name)), m_default(std::move(defaultValue)) {}

    const QString& name() const { return m_name; }
    const T& defaultValue() const { return m_default; }

    // The stored text as a value; the default when there is none or it is not one.
    T decode(const std::optional<QString>& stored) const {
        if (!stored)
            return m_default;
        return SettingCodec<T>::decode(*stored).value_or(m_default);
    }
    QString encode(const T& value) const { return SettingCodec<T>::encode(value); }

    QCoro::Task<T> read(AppDatabase& db) const {
        const SettingKey key = *this;
        co_return key.decode(co_await db.getValue(key.m_name));
    }
    QCoro::Task<> write(AppDatabase& db, const T& value, Durability durability = Durability::Durable) const {
        return db.setValue(m_name, encode(value), durability);
    }
    // The row that stores `value`, for a batch written with other rows.
    KeyValueChanges entry(const T& value) const { return KeyValueChanges::insert(m_name, encode(value)); }

private:
    QString m_name;
    T m_default;
};

// Keys made of a prefix and an id ("membership:" + the user's id); the parts of a longer id are joined with
// ":". Every key of the family shares the type and the default.
template <typename T> class SettingKeyFamily {
public:
    explicit SettingKeyFamily(QString prefix, T defaultValue = T{})
        : m_prefix(std::move(prefix)), m_default(std::move(defaultValue)) {}

    template <typename... More> SettingKey<T> operator()(const QString& id, const More&... more) const {
        QString name = m_prefix + id;
        ((name += QLatin1Char(':') + QString(more)), ...);
        return SettingKey<T>(name, m_default);
    }
    const QString& prefix() const { return m_prefix; }
    // Every key of the family as an SQL LIKE pattern (where "_" in the prefix matches any one character).
    QString pattern() const { return m_prefix + QLatin1Char('%'); }

private:
    QString m_prefix;
    T m_default;
};

} // namespace verallo
