#pragma once

#include <QString>

namespace verallo {

// The notification id of `key`: FNV-1a (32 bits) of its UTF-8 bytes, cut to a positive int. The same key
// gives the same id in every run and on every machine, so a notice raised again replaces its own
// notification; qHash is seeded per process and would not.
int notificationIdFor(const QString& key);

} // namespace verallo
