#pragma once

#include "core/async/alive_token.h"
#include "core/json/json.h"
#include "core/state/state.h"
#include "features/catalog/data/catalog_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace verallo {

// A review as the section draws it.
struct ReviewLine {
    // Filled stars, 0 to 5.
    int stars = 0;
    // The name and the date ("d MMM y") that are present, joined by " · "; empty without both.
    QString meta;
    // The customer's comment; none when absent or empty.
    std::optional<QString> text;

    bool operator==(const ReviewLine& other) const = default;
};

// The state of the reviews section: the reviews fetched so far, ten at a time, and the figures of all of
// them as the last page gave them. Nothing is kept on the device.
class ReviewsFlow : public QObject {
    Q_OBJECT
public:
    static inline const QString kFailed =
        QStringLiteral("No pude cargar las opiniones. Revisa tu internet y vuelve a entrar.");
    static inline const QString kNone =
        QStringLiteral("Todavía no tienes opiniones. Cuando confirmes un pedido, tu cliente podrá dejarte su "
                       "opinión y la verás aquí.");

    enum class Content { Loading, Failed, None, List };

    // Starts fetching the first page.
    explicit ReviewsFlow(ProviderContainer& container, QObject* parent = nullptr);

    Content content() const;
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    int count() const { return m_count; }
    bool hasMore() const { return m_cursor.has_value(); }
    // The average with one decimal, a half rounded up ("4,3"), or "—" without one.
    QString averageText() const;
    // "de 5 · 1 opinión", "de 5 · 12 opiniones".
    QString countText() const;
    QList<ReviewLine> lines() const;

    // The first page (replacing the list), or the page after the last one fetched (appended to it). A
    // failure leaves what is shown and the cursor as they were.
    QCoro::Task<> load(bool more = false);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    QList<Review> m_reviews;
    std::optional<double> m_average;
    int m_count = 0;
    std::optional<Json> m_cursor;
    bool m_loading = true;
    bool m_error = false;
    AliveToken m_alive;
};

} // namespace verallo
