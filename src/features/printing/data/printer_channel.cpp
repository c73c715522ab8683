/*
 * Refuses each call with an error naming the method and the channel.
 */
#include "features/printing/data/printer_channel.h"

#include "core/feedback/sound_channel.h"

namespace verallo {

QCoro::Task<> DesktopPrinterChannel::invoke(QString method, QVariantMap) {
    throw MissingChannelError(method, QString::fromLatin1(kName));
    // Makes this a coroutine, so the error surfaces when the task is awaited.
    co_return;
}

} // namespace verallo
