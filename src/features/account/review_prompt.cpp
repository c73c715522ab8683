#include "features/account/review_prompt.h"

#include "core/database/app_database.h"

namespace verallo {

int ReviewSalesCountKey::read(const std::optional<QString>& text) {
    bool ok = false;
    const int count = text ? text->trimmed().toInt(&ok) : 0;
    return ok && count > 0 ? count : 0;
}

QCoro::Task<> countSaleForReview(std::shared_ptr<AppDatabase> db) {
    co_await db->transaction<void>([](Executor& ex) {
        const auto row = ex.single(
            KeyValues(), Query{Col(QStringLiteral("key")).eq(sqlText(ReviewSalesCountKey::name)), {}, {}});
        const int count = ReviewSalesCountKey::read(row ? std::optional<QString>(row->value) : std::nullopt);
        ex.insert(KeyValues(),
                  KeyValueChanges::insert(ReviewSalesCountKey::name, ReviewSalesCountKey::write(count + 1)),
                  InsertMode::UpdateOnConflict);
    });
}

} // namespace verallo
