/*
 * Reads and writes the catalogue's publication on the server, counts products on the device, and
 * makes link names. The settings provider waits for the membership and then asks
 * CatalogPublication for that business's row; the counts take a separate path, a local query that
 * follows the product table. The naming functions hold no state but must agree with each other:
 * what slugify returns has to satisfy slugPattern, so their length limits and character sets
 * change together.
 */
#include "features/catalog/data/catalog_settings.h"

#include "core/backend/backend_client.h"
#include "core/config/env.h"
#include "core/database/app_database.h"
#include "core/database/executor.h"
#include "core/follow_business.h"
#include "core/providers.h"

#include <array>
#include <utility>

namespace verallo {

namespace {

// Returned without further checks, so it must itself match slugPattern; its 10 characters do.
const QString kFallbackSlug = QStringLiteral("mi-negocio");
// The same upper limit that slugPattern sets with 1 + 38 + 1 characters.
constexpr qsizetype kMaxSlug = 40;

// The 24 accented letters a link name folds, each to its plain letter.
constexpr std::array<std::pair<char16_t, char>, 24> kFolded{{
    {u'á', 'a'}, {u'à', 'a'}, {u'ä', 'a'}, {u'â', 'a'}, {u'ã', 'a'}, {u'é', 'e'}, {u'è', 'e'}, {u'ë', 'e'},
    {u'ê', 'e'}, {u'í', 'i'}, {u'ì', 'i'}, {u'ï', 'i'}, {u'î', 'i'}, {u'ó', 'o'}, {u'ò', 'o'}, {u'ö', 'o'},
    {u'ô', 'o'}, {u'õ', 'o'}, {u'ú', 'u'}, {u'ù', 'u'}, {u'ü', 'u'}, {u'û', 'u'}, {u'ñ', 'n'}, {u'ç', 'c'},
}};

// Knows lower-case letters only, so slugify lowers the name first. A character outside the table
// comes back unchanged and is judged by slugCharacter.
QChar folded(QChar c) {
    for (const auto& [accented, plain] : kFolded)
        if (c.unicode() == accented)
            return QLatin1Char(plain);
    return c;
}

// ASCII only, since letters of other alphabets don't fit slugPattern. The dash is left out on
// purpose: in slugify a typed dash then joins the run around it, and "a - b" becomes "a-b".
bool slugCharacter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QString withoutEndDashes(QString text) {
    while (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('-')))
        text.chop(1);
    return text;
}

// AND yields 0 or 1, so each SUM counts rows. Over no rows SUM is NULL, which COALESCE turns into
// 0. Each count narrows the one before: active, then shown, then shown without a photo.
const QString kCountsSql =
    QStringLiteral("SELECT COALESCE(SUM(is_active), 0) AS active, "
                   "COALESCE(SUM(is_active AND show_in_catalog), 0) AS shown, "
                   "COALESCE(SUM(is_active AND show_in_catalog AND image_url IS NULL), 0) AS without_photo "
                   "FROM local_products WHERE business_id = ?");

// A value that isn't a 64-bit integer, NULL included, counts as 0.
int countOf(const SqlRow& row, const QString& column) {
    const SqlValue value = row.value(column);
    return std::holds_alternative<qint64>(value) ? int(std::get<qint64>(value)) : 0;
}

CatalogProductCounts countsOf(const QList<SqlRow>& rows) {
    if (rows.isEmpty())
        return {};
    const SqlRow& row = rows.first();
    return {countOf(row, QStringLiteral("active")), countOf(row, QStringLiteral("shown")),
            countOf(row, QStringLiteral("without_photo"))};
}

// The publication is taken before the first wait and held by this coroutine, so it lives until the
// request ends. Without a membership no request is made.
QCoro::Task<std::optional<Json>> loadSettingsRow(Ref& ref) {
    std::shared_ptr<CatalogPublication> publication = ref.watch(catalogPublicationProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return std::nullopt;
    co_return co_await publication->row(membership->businessId());
}

} // namespace

// Borrows the client without owning it; the client must outlive this object and its pending
// requests.
CatalogPublication::CatalogPublication(BackendClient& client) : m_client(&client) {}

// The id comes by value because a coroutine can outlast its caller's variables across a wait;
// publish takes its texts by value for the same reason.
QCoro::Task<Json> CatalogPublication::row(QString businessId) {
    ApiQuery query =
        m_client->from(QStringLiteral("businesses"))
            .select(QStringLiteral("name, catalog_enabled, catalog_slug, catalog_phone, catalog_note, "
                                   "moderation_status, moderation_note"));
    query.eq(QStringLiteral("id"), sstr(businessId));
    co_return co_await query.single().timeout(kReadLimit);
}

// Sends all five values every time, also when switching the catalogue off. An empty phone or
// message goes as an empty string, not as null.
QCoro::Task<Json> CatalogPublication::publish(QString businessId, bool enabled, QString slug, QString phone,
                                              QString note) {
    co_return co_await m_client
        ->rpc(QStringLiteral("set_catalog"), Json{{"p_business", sstr(businessId)},
                                                  {"p_enabled", enabled},
                                                  {"p_slug", sstr(slug)},
                                                  {"p_phone", sstr(phone)},
                                                  {"p_note", sstr(note)}})
        .timeout(kWriteLimit);
}

const Provider<std::shared_ptr<CatalogPublication>> catalogPublicationProvider{
    "catalogPublication", [](Ref& ref) -> std::shared_ptr<CatalogPublication> {
        return std::make_shared<CatalogPublication>(*ref.watch(backendProvider));
    }};

const FutureProvider<std::optional<Json>> catalogSettingsProvider{"catalogSettings", loadSettingsRow,
                                                                  Lifetime::autoDispose};

const StreamProvider<CatalogProductCounts> catalogProductCountsProvider{
    "catalogProductCounts",
    [](Ref& ref, StreamSink<CatalogProductCounts> sink) {
        followBusiness<CatalogProductCounts>(
            ref, sink, std::nullopt, [](AppDatabase& db, const QString& business, const QString&) {
                // The table named here must be the one kCountsSql reads, or changes would go
                // unnoticed. `business` is captured by value because the query runs again after
                // this callback has returned.
                return db.watchJob<CatalogProductCounts>(
                    {QStringLiteral("local_products")}, [business](Executor& ex) {
                        return countsOf(ex.customSelect(kCountsSql, {sqlText(business)}));
                    });
            });
    },
    Lifetime::autoDispose};

// "Café D'Ana & Hijos" becomes "cafe-dana-hijos": the apostrophe vanishes without splitting the
// word, and the space, "&" and space form one run and give one dash.
QString slugify(const QString& name) {
    QString slug;
    bool inRun = false;
    for (QChar c : name.toLower()) {
        if (c == QLatin1Char('\'') || c == QChar(0x2019))
            continue;
        c = folded(c);
        if (slugCharacter(c)) {
            slug += c;
            inRun = false;
        } else if (!inRun) {
            slug += QLatin1Char('-');
            inRun = true;
        }
    }
    slug = withoutEndDashes(slug);
    // Cutting at 40 can leave a dash at the end, so the ends are cleaned again; the result may
    // then be shorter than 40.
    if (slug.size() > kMaxSlug)
        slug = withoutEndDashes(slug.left(kMaxSlug));
    return slug.size() < 3 ? kFallbackSlug : slug;
}

const QRegularExpression& slugPattern() {
    // One first character, 1 to 38 in the middle and one last make 3 to 40. Being static, the
    // expression is built once and the returned reference stays valid.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{1,38}[a-z0-9])$"));
    return pattern;
}

// The name goes in unescaped, which suits names that match slugPattern: none of their characters
// needs encoding in a link.
QString catalogUrl(const QString& slug) {
    return Env::catalogUrl() + QStringLiteral("/c/") + slug;
}

} // namespace verallo
