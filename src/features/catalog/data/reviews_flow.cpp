/*
 * Fetches the reviews a page at a time and turns what it holds into texts and lines for the
 * screen. load() is the one place that changes the state, and it emits changed() when it starts
 * and when it ends; the other methods only read, so a listener can ask them again after each
 * signal.
 */
#include "features/catalog/data/reviews_flow.h"

#include "core/async/fire_and_forget.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/decimal.h"
#include "core/providers.h"
#include "core/time/spanish_dates.h"
#include "features/catalog/data/catalog_v2_repository.h"

#include <algorithm>

namespace verallo {

ReviewsFlow::ReviewsFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The coroutine runs at once up to its first wait, so its first changed() comes before anyone
    // can connect.
    fireAndForget(load(), lcApp(), QStringLiteral("loading the reviews"));
}

ReviewsFlow::Content ReviewsFlow::content() const {
    // Loading and failure take over only while the list is empty, so fetching a further page never
    // hides the reviews already shown.
    if (m_loading && m_reviews.isEmpty())
        return Content::Loading;
    if (m_error && m_reviews.isEmpty())
        return Content::Failed;
    return m_count != 0 ? Content::List : Content::None;
}

QString ReviewsFlow::averageText() const {
    if (!m_average)
        return QStringLiteral("—");
    // Rounded from the number's own shortest text, so 4.25 is a half and goes up.
    const Decimal average = Decimal::parse(Json(*m_average).dump());
    return average.round(1).toFixed(1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString ReviewsFlow::countText() const {
    return QStringLiteral("de 5 · ") + QString::number(m_count) +
           (m_count == 1 ? QStringLiteral(" opinión") : QStringLiteral(" opiniones"));
}

QList<ReviewLine> ReviewsFlow::lines() const {
    QList<ReviewLine> lines;
    lines.reserve(m_reviews.size());
    for (const Review& review : m_reviews) {
        QStringList meta;
        if (review.name)
            meta << *review.name;
        if (review.created)
            meta << spanishShortDate(review.created->date());
        ReviewLine line{std::clamp(review.rating, 0, 5), meta.join(QStringLiteral(" · ")), std::nullopt};
        if (review.text && !review.text->isEmpty())
            line.text = review.text;
        lines.append(line);
    }
    return lines;
}

QCoro::Task<> ReviewsFlow::load(bool more) {
    // Without a cursor there is no further page; leaving here keeps the flags untouched and emits
    // nothing.
    if (more && !m_cursor)
        co_return;
    // The flow can be destroyed during a wait. The watch, the container pointer and the cursor are
    // local copies, so the code between the waits needs no member.
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer* container = &m_container;
    const std::optional<Json> before = more ? m_cursor : std::nullopt;
    m_loading = true;
    m_error = false;
    emit changed();
    try {
        const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        std::shared_ptr<CatalogV2Repository> repository = container->read(catalogV2Provider);
        const ReviewsPage page = co_await repository->reviews(membership->businessId(), before);
        if (alive.expired())
            co_return;
        // The old list goes only once the new page is here, so a failed reload keeps it.
        if (!more)
            m_reviews.clear();
        m_reviews.append(page.reviews);
        m_average = page.average;
        m_count = page.count;
        m_cursor = page.nextBefore;
    } catch (...) {
        qCWarning(lcApp) << "The reviews were not read:" << errorLogText(std::current_exception());
        // A failure can also arrive after the flow is gone, so this check comes before any member
        // is written.
        if (alive.expired())
            co_return;
        m_error = true;
    }
    m_loading = false;
    emit changed();
}

} // namespace verallo
