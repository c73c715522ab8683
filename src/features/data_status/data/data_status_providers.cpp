/*
 * Turns the stored text of the last sync into a live stream of optional times: a database watch on
 * one key passes its rows through parseLastSync into the sink, and the watch's errors go to the
 * same sink.
 */
#include "features/data_status/data/data_status_providers.h"

#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/providers.h"
#include "features/data_status/data/outbox_texts.h"

namespace verallo {

const StreamProvider<std::optional<QDateTime>> lastSyncProvider{
    "dataStatus.lastSync",
    [](Ref& ref, StreamSink<std::optional<QDateTime>> sink) {
        std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
        auto subscription = std::make_shared<CancelHandle>(
            db->watchValue(kv::lastSyncOk.name())
                .listen(
                    [sink](const std::optional<KeyValue>& row) {
                        sink.add(parseLastSync(row ? std::optional<QString>(row->value) : std::nullopt));
                    },
                    [sink](std::exception_ptr error) { sink.addError(error); }));
        // The listener keeps its own copy of the sink, so the watch must end with the provider or
        // it would go on feeding it.
        ref.onDispose([subscription] { subscription->cancel(); });
    },
    Lifetime::autoDispose};

} // namespace verallo
