#pragma once

#include "../sales/sales_fixture.h"
#include "core/json/json_fields.h"
#include "features/shifts/data/shift_controller.h"
#include "features/shifts/data/shift_keys.h"

namespace verallo::test {

// The demo shop of the sales fixture (its admin signed in, a container over its database, backend and sync
// service, the sales repository) with the shift controller of the container.
class ShiftsTest : public SalesTest {
protected:
    static inline const QString kSellerEmail = QStringLiteral("luis@example.com");
    static inline const QString kSellerPassword = QStringLiteral("caja segura");

    ShiftController& controller() { return container->notifier(shiftProvider); }

    // The controller's value once it is not loading.
    std::optional<ShiftInfo> shift() {
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return !container->read(shiftProvider).isLoading();
        }));
        return container->read(shiftProvider).valueOrNull().value_or(std::nullopt);
    }
    // The shift loaded afresh (the screen's pull to refresh).
    std::optional<ShiftInfo> reloaded() {
        container->invalidate(shiftProvider);
        return shift();
    }

    QString userId() const {
        const auto& session = client->auth().currentSession();
        return session ? session->user.id : QString();
    }

    // The device's copy of the signed-in user's open shift.
    std::optional<QString> keptCopy() { return await(db->getValue(kv::shift(business(), userId()).name())); }

    // Every shift procedure answers as an unreachable server does, and the shift table cannot be read.
    void goOfflineForShifts() {
        for (const char* procedure : {"start_shift", "close_shift", "add_cash_movement",
                                      "cash_movements_list", "shift_summary", "create_sale"})
            backend.addFault("POST", rpcPath(QLatin1String(procedure)),
                             Fault::answer(502, Json{{"message", "bad gateway"}}));
        backend.addFault("GET", "/rest/v1/shifts", Fault::answer(503, Json{{"message", "down"}}));
        backend.addFault("GET", "/rest/v1/businesses", Fault::answer(503, Json{{"message", "down"}}));
    }

    // A paid cash sale of `quantity` of the demo product `index` by the signed-in user.
    SaleResult sellAsSignedIn(int index, const char* quantity) {
        return await(sales->confirm(business(), Cart().add(lineOf(index, quantity)), std::nullopt, true,
                                    QStringLiteral("cup_cash"), std::nullopt, {}, userId()));
    }
    QList<OutboxOp> opsOfKind(const QString& kind) {
        QList<OutboxOp> found;
        for (const OutboxOp& op : outbox())
            if (op.kind == kind)
                found << op;
        return found;
    }

    Json* serverShift(const QString& id) {
        for (Json& row : backend.table(QStringLiteral("shifts")))
            if (row.value("id", Json()) == sstr(id))
                return &row;
        return nullptr;
    }
    std::vector<Json> serverMoves(const QString& shiftId) {
        std::vector<Json> moves;
        for (const Json& move : backend.table(QStringLiteral("cash_movements")))
            if (move.value("shift_id", Json()) == sstr(shiftId))
                moves.push_back(move);
        return moves;
    }

    // A shift of the signed-in user opened elsewhere, on the server only.
    QString openShiftElsewhere(const char* opening = "300") {
        const QString id = QStringLiteral("shift-elsewhere");
        backend.table(QStringLiteral("shifts"))
            .push_back(Json{{"id", sstr(id)},
                            {"business_id", sstr(business())},
                            {"user_id", sstr(userId())},
                            {"started_at", "2026-12-15T10:00:00.000Z"},
                            {"ended_at", nullptr},
                            {"opening_cash", opening},
                            {"opening_extra", Json::object()}});
        return id;
    }

    // Signs the demo shop's seller in instead of its admin (the seller joins the shop on first use), with the
    // shop's `settings` merged over its own.
    void signInAsSeller(Json settings = Json::object()) {
        if (!backend.userIdByEmail(kSellerEmail)) {
            const QString seller =
                backend.addUser(kSellerEmail, kSellerPassword, Json{{"full_name", "Luis"}});
            addMember(backend, business(), seller, "seller", "2026-11-02T09:00:00.000Z");
        }
        for (Json& row : backend.table(QStringLiteral("businesses")))
            for (const auto& [key, value] : settings.items())
                row["settings"][key] = value;
        await(client->auth().signInWithPassword(kSellerEmail, kSellerPassword));
        container->invalidate(membershipProvider);
        await(container->readFuture(membershipProvider).task());
    }
};

} // namespace verallo::test
