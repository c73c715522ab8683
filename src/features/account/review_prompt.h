#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;

// The key-value entry "review_sales_count": how many sales this device has confirmed, which the review
// prompt reads. A missing or unreadable value counts as 0.
struct ReviewSalesCountKey {
    static inline const QString name = QStringLiteral("review_sales_count");

    static int read(const std::optional<QString>& text);
    static QString write(int count) { return QString::number(count); }
};

// Adds one to the sales counter of the review prompt, in one transaction so that two sales never count once.
QCoro::Task<> countSaleForReview(std::shared_ptr<AppDatabase> db);

} // namespace verallo
