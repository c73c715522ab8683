#pragma once

#include "sales_fixture.h"

#include "features/sales/data/history_flow.h"
#include "features/sales/data/sales_history.h"
#include "support/backend/sale_change_procedures.h"

#include <QUrlQuery>

namespace verallo::test {

// The sales test shop with the procedures that cancel and return sales, the admin's profile "Ana Pérez", and
// helpers to write the server's past sales and members.
class HistoryTest : public SalesTest {
protected:
    static inline const QString kSellerEmail = QStringLiteral("luis@example.com");

    void SetUp() override {
        SalesTest::SetUp();
        installSaleChangeProcedures(backend);
        setProfile(backend, shop.userId, "Ana Pérez");
        // Havana four hours behind UTC through the whole test period, whatever the machine's zone data say;
        // the membership installs it.
        backend.table(QStringLiteral("businesses"))[0]["tz_rules"] = Json::array(
            {Json{{"tz", "America/Havana"},
                  {"from_ms", QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()},
                  {"until_ms", QDateTime(QDate(2028, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()},
                  {"offset_min", -240}}});
        membership();
    }

    // A time of the business's clock (Havana, four hours behind UTC).
    static QDateTime havana(const QDate& day, const QTime& time) {
        return QDateTime(day, time, Qt::UTC).addSecs(4 * 3600);
    }

    // The decoded parameters of a logged request, in order.
    static QList<QPair<QString, QString>> paramsOf(const LoggedRequest& request) {
        QString query = request.query;
        query.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrlQuery(query).queryItems(QUrl::FullyDecoded);
    }

    static QStringList valuesOf(const LoggedRequest& request, const QString& key) {
        QStringList values;
        for (const auto& [name, value] : paramsOf(request))
            if (name == key)
                values << value;
        return values;
    }

    // The reads of the sales table so far.
    std::vector<LoggedRequest> salesReads() const {
        std::vector<LoggedRequest> reads;
        for (const LoggedRequest& request : backend.requests())
            if (request.method == QLatin1String("GET") && request.path == QLatin1String("/rest/v1/sales"))
                reads.push_back(request);
        return reads;
    }

    // A past sale of the shop by `soldBy` (the admin when empty): one line of `quantity` × `price` of
    // product `product` of the demo shop.
    Json record(int number, const QDateTime& soldAt, const char* quantity = "2", int price = 180,
                QString soldBy = {}, int product = 0) {
        RecordedSale sale;
        sale.businessId = business();
        sale.number = number;
        sale.soldAt = soldAt;
        sale.soldBy = soldBy.isEmpty() ? shop.userId : soldBy;
        sale.lines.append({qstr(serverProduct(product)["name"].get<std::string>()), Decimal::parse(quantity),
                           Decimal(price), 0, productId(product)});
        return addRecordedSale(backend, sale);
    }

    // A seller of the shop with a password, a membership and a profile; gives the user id.
    QString addSeller(const QString& email = kSellerEmail, const char* name = "Luis Martínez") {
        const QString id = backend.addUser(email, kPassword, Json{{"full_name", name}});
        addMember(backend, business(), id, "seller");
        setProfile(backend, id, name);
        return id;
    }

    static QString idOf(const Json& row) { return qstr(row["id"].get<std::string>()); }

    // The server's line of a sale.
    Json& serverLine(const QString& saleId) {
        for (Json& line : backend.table(QStringLiteral("sale_items")))
            if (line["sale_id"] == sstr(saleId))
                return line;
        throw std::runtime_error("no line");
    }

    // The history of `filter` once it has a value that is not loading.
    SalesHistory historyOf(const HistoryFilter& filter) {
        auto provider = salesHistoryProvider(filter);
        ProviderSubscription keep = container->listen(provider, [](const auto&) {});
        std::optional<SalesHistory> result;
        std::exception_ptr error;
        runUntil([&] {
            container->flush();
            const AsyncValue<SalesHistory> value = container->read(provider);
            if (value.isLoading())
                return false;
            if (value.hasError())
                error = value.error();
            else
                result = *value.valueOrNull();
            return true;
        });
        if (error)
            std::rethrow_exception(error);
        return result.value();
    }

    // A flow that leads nowhere, with what it was asked to open.
    std::unique_ptr<HistoryFlow> flow(std::optional<QString> seller = std::nullopt,
                                      std::optional<QDate> from = std::nullopt,
                                      std::optional<QDate> to = std::nullopt) {
        return std::make_unique<HistoryFlow>(
            *container, seller, from, to,
            HistoryNavigation{[this](const QString& location) { opened << location; }});
    }

    // Waits until the flow's content is no longer loading and, for `admin`, the membership says so.
    void settle(HistoryFlow& history, bool admin = true) {
        runUntil([&] {
            container->flush();
            return history.content() != HistoryFlow::Content::Loading && history.isAdmin() == admin;
        });
    }

    QStringList opened;
};

} // namespace verallo::test
