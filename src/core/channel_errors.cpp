/*
 * Turns both channel errors into text; the two-argument arg() fills both places at once, so "%2"
 * inside a value stays literal.
 */
#include "core/channel_errors.h"

namespace verallo {

QString MissingChannelError::toString() const {
    return QStringLiteral("MissingPluginException(No implementation found for method %1 on channel %2)")
        .arg(m_method, m_channel);
}

QString PlatformChannelError::toString() const {
    return QStringLiteral("PlatformException(%1, %2)").arg(m_code, m_message);
}

} // namespace verallo
