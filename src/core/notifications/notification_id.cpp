/*
 * Hashes a text key into a repeatable, non-negative notification id.
 */
#include "core/notifications/notification_id.h"

#include <QByteArray>

#include <cstdint>

namespace verallo {

int notificationIdFor(const QString& key) {
    constexpr std::uint32_t kOffsetBasis = 2166136261u;
    constexpr std::uint32_t kPrime = 16777619u;
    std::uint32_t hash = kOffsetBasis;
    for (const char byte : key.toUtf8()) {
        // Without the cast, a byte above 0x7F would be sign-extended where char is signed,
        // changing the upper bits of the hash.
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= kPrime;
    }
    return static_cast<int>(hash & 0x7fffffffu);
}

} // namespace verallo
