#pragma once

#include <QCoroTask>

class QNetworkReply;

namespace verallo {

// Waits until `reply` has finished (answered, failed or aborted). Use it instead of QCoro's awaiter on a
// reply that may be aborted: QCoro's connection to `finished` outlives the wait, and an aborted reply may
// still emit `finished` once more from work its network thread had already posted, resuming a coroutine that
// has ended. This wait settles once, and its connection goes with the reply.
QCoro::Task<> replyFinished(QNetworkReply* reply);

} // namespace verallo
