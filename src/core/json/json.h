#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace verallo {

// Keys keep their insertion order: some payloads and stored documents have a fixed key order.
using Json = nlohmann::ordered_json;

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }
inline std::string sstr(const QString& s) { return s.toStdString(); }

} // namespace verallo
