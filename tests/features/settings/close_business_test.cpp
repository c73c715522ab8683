/*
 * Checks how a business is closed, from the rules for names up to the dialogs. closeBusiness asks
 * the server first, and only after its yes come the removal of the stored files and of the queued
 * operations of that business; a refusal or a lost connection stops it before that. The flow tests
 * put two dialogs in front of the same call, a warning and then a field for the name. A second
 * business with its own file and queue entry is there to show that nothing beyond the closed one
 * is touched.
 */
#include "settings_fixture.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "features/products/data/products_providers.h"
#include "features/settings/data/close_business.h"
#include "features/settings/ui/close_business_flow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace verallo::test {
namespace {

// Outer spaces and capitals do not count when names are matched, but one missing letter does. For
// stored files, two dots are refused only as a whole path segment: "a..b.jpg" passes while
// "brand/../../x" does not. An empty name, a leading slash and a backslash are refused too.
TEST(CloseBusinessRules, TheTypedNameAndTheListedNames) {
    EXPECT_TRUE(
        closeNameMatches(QStringLiteral("  bodega la ESQUINA "), QStringLiteral("Bodega La Esquina")));
    EXPECT_FALSE(closeNameMatches(QStringLiteral("Bodega La Esquin"), QStringLiteral("Bodega La Esquina")));
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"p1.jpg", true},       {"brand/logo-1.jpg", true}, {"a..b.jpg", true},       {"", false},
        {"/x.jpg", false},      {"../otro/x.jpg", false},   {"brand/../../x", false}, {"..", false},
        {"brand\\x.jpg", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSafeStorageName(QString::fromUtf8(c.name)), c.safe);
    }
}

// Gives the shop two files, one of them in a subfolder, and another business one file. The helpers
// read the backend's request log, so tests can check the order of requests as well as their
// content.
class CloseBusinessTest : public SettingsTest {
protected:
    QString otherBusiness;

    void SetUp() override {
        SettingsTest::SetUp();
        backend.putObject(shop.businessId + QStringLiteral("/p1.jpg"), "photo");
        backend.putObject(shop.businessId + QStringLiteral("/brand/logo-1.jpg"), "logo");
        otherBusiness = QStringLiteral("otro-negocio");
        backend.putObject(otherBusiness + QStringLiteral("/p9.jpg"), "theirs");
    }
    // Needs a current membership, so it has to be called before the business is closed; afterwards
    // there is none to dereference.
    Membership shopMembership() { return *membership(); }
    int removals() const {
        return backend.count(QStringLiteral("DELETE"), QStringLiteral("/storage/v1/object/productos"));
    }
    // The index in the request log of the first request to `path`; -1 when there is none.
    int firstRequest(const QString& method, const QString& path) const {
        const auto& log = backend.requests();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].method == method && log[i].path == path)
                return int(i);
        return -1;
    }
    // Returns the list sent with the first DELETE in the log, or null when there was none.
    Json removedPaths() const {
        for (const LoggedRequest& request : backend.requests())
            if (request.method == QLatin1String("DELETE"))
                return request.json()["prefixes"];
        return nullptr;
    }
    // Counts the rows of the whole outbox, whatever their business, user or status.
    size_t queued() { return size_t(await(db->select(db->outboxOps)).size()); }
};

// Two operations belong to the shop, one of them queued for the seller, and the third to the other
// business. Going from 3 rows to 1 shows that the queue is cleared by business and not by user or
// status.
TEST_F(CloseBusinessTest, TheServerClosesFirstThenTheFilesAndTheQueueGo) {
    queue(OutboxStatus::Pending);
    queue(OutboxStatus::Conflict, {}, sellerId);
    queue(OutboxStatus::Pending, otherBusiness);
    const BusinessClosing outcome =
        await(closeBusiness(*container, shopMembership(), QStringLiteral("  Bodega La Esquina ")));
    EXPECT_TRUE(outcome.closed);
    EXPECT_EQ(outcome.message,
              QStringLiteral("Negocio cerrado. Si fue un error, escribe a soporte@verallo.app en "
                             "los próximos 30 días."));
    // The name was typed with spaces around it and reaches the server trimmed.
    EXPECT_EQ(lastParams("close_business"),
              (Json{{"p_business", sstr(shop.businessId)}, {"p_confirm_name", "Bodega La Esquina"}}));
    const int closed = firstRequest(QStringLiteral("POST"), QStringLiteral("/rpc/close_business"));
    const int removed =
        firstRequest(QStringLiteral("DELETE"), QStringLiteral("/storage/v1/object/productos"));
    // firstRequest gives -1 for a missing request. Once closed is known to be 0 or more, the next
    // check fails for a removal that was never sent as well as for one sent too early.
    ASSERT_GE(closed, 0);
    EXPECT_GT(removed, closed) << "nothing is removed before the server closed the business";
    // The comparison depends on order: the file in the subfolder comes first. Each path starts
    // with the id of the business.
    EXPECT_EQ(removedPaths(), (Json{sstr(shop.businessId + QStringLiteral("/brand/logo-1.jpg")),
                                    sstr(shop.businessId + QStringLiteral("/p1.jpg"))}));
    // Only the other business's operation stays on this device.
    EXPECT_EQ(queued(), 1u);
    EXPECT_EQ(membership(), std::nullopt);
    EXPECT_TRUE(backend.object(otherBusiness + QStringLiteral("/p9.jpg")).has_value());
}

// The first case is refused by the server and the second never gets an answer. Both must end the
// same way: a message, no removal, and the file, the queue and the membership still there.
TEST_F(CloseBusinessTest, ARefusalLeavesTheBusinessItsFilesAndItsQueue) {
    queue(OutboxStatus::Pending);
    struct Case {
        const char* name;
        QString typed;
        std::function<void()> fault;
        QString message;
    };
    const Case cases[] = {
        // The screen lets any capitals through; the server compares the name as it is.
        {"other capitals", QStringLiteral("bodega la esquina"), [] {},
         QStringLiteral("El nombre no coincide.")},
        {"no connection", QStringLiteral("Bodega La Esquina"),
         [this] {
             // The connection drops on the closing call itself, so the caller cannot know the
             // outcome and has to leave everything in place.
             backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("close_business")),
                              Fault::dropped());
         },
         friendlyError(std::make_exception_ptr(TransportException(QStringLiteral("closed"))))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFaults();
        c.fault();
        const BusinessClosing outcome = await(closeBusiness(*container, shopMembership(), c.typed));
        EXPECT_EQ(outcome, (BusinessClosing{false, c.message}));
        EXPECT_EQ(removals(), 0);
        EXPECT_TRUE(backend.object(shop.businessId + QStringLiteral("/p1.jpg")).has_value());
        EXPECT_EQ(queued(), 1u);
        EXPECT_TRUE(membership().has_value());
    }
}

// Of the four listed names only "p1.jpg" stays inside the folder. The other three are left out of
// the request without making the closing fail, so one odd name does not keep the proper file from
// being removed.
TEST_F(CloseBusinessTest, NamesThatLeaveTheFolderAreNeverSentAndNoFilesMeansNoRemoval) {
    // A listing that names paths outside the business's folder, as a broken or hostile store could.
    backend.addFault(
        QStringLiteral("POST"), QStringLiteral("/storage/v1/object/list/productos"),
        Fault::answer(200, Json::array({Json{{"name", "../otro-negocio/p9.jpg"}},
                                        Json{{"name", "/otro-negocio/p9.jpg"}},
                                        Json{{"name", "brand\\..\\x.jpg"}}, Json{{"name", "p1.jpg"}}})));
    ASSERT_TRUE(
        await(closeBusiness(*container, shopMembership(), QStringLiteral("Bodega La Esquina"))).closed);
    // The whole list is compared, so any additional path would fail here.
    EXPECT_EQ(removedPaths(), (Json{sstr(shop.businessId + QStringLiteral("/p1.jpg"))}));
    EXPECT_TRUE(backend.object(otherBusiness + QStringLiteral("/p9.jpg")).has_value());
}

// With an empty store no DELETE is sent at all, rather than one with an empty list.
TEST_F(CloseBusinessTest, ABusinessWithoutFilesSkipsTheRemoval) {
    backend.setObjects({});
    ASSERT_TRUE(
        await(closeBusiness(*container, shopMembership(), QStringLiteral("Bodega La Esquina"))).closed);
    EXPECT_EQ(removals(), 0);
}

// Runs the dialogs over the same shop and files. The flow is started and not awaited, because it
// finishes only after the test has answered its dialogs.
class CloseBusinessFlowTest : public CloseBusinessTest {
protected:
    QWidget* page = nullptr;
    void SetUp() override {
        CloseBusinessTest::SetUp();
        page = show(new QWidget);
    }
    SharedFuture<void> start() { return SharedFuture<void>::start(closeBusinessFlow(page, *container)); }
    // Null means either that no dialog is open or that the dialog has no warning, so wait for a
    // dialog before reading anything into it.
    QLabel* warning() {
        return dialogs().isEmpty() ? nullptr : named<QLabel>(dialogs().back(), "unsentWarning");
    }
};

// The outbox is not emptied between the two rounds; that works because the round with 0 comes
// first and adds nothing.
TEST_F(CloseBusinessFlowTest, TheFirstDialogCountsTheOperationsThatWouldBeLost) {
    for (int unsent : {0, 3}) {
        SCOPED_TRACE(unsent);
        // The first of the three is a conflict and the others are pending, so the warning has to
        // count both kinds.
        for (int i = 0; i < unsent; ++i)
            queue(i == 0 ? OutboxStatus::Conflict : OutboxStatus::Pending);
        // The provider must have caught up with the database before the flow starts, or the dialog
        // could show an older count.
        ASSERT_TRUE(until([&] {
            const auto ops = container->read(unsyncedOpsProvider).valueOrNull();
            return ops && ops->size() == unsent;
        }));
        auto flow = start();
        ASSERT_TRUE(until([&] { return !dialogs().isEmpty(); }));
        if (unsent == 0)
            EXPECT_EQ(warning(), nullptr);
        else
            EXPECT_EQ(warning()->text(), QStringLiteral("Tienes 3 operaciones sin enviar que se perderán."));
        // Cancelling the first dialog ends the flow, and the server is not called in either round.
        ASSERT_TRUE(answer("cancel"));
        ASSERT_TRUE(until([&] { return flow.isReady(); }));
    }
    EXPECT_EQ(calls("close_business"), 0);
}

TEST_F(CloseBusinessFlowTest, TheSecondDialogOpensTheButtonOnlyForTheName) {
    auto flow = start();
    ASSERT_TRUE(answer("continue"));
    // Waits for a single dialog that has the field, since the first one may still be listed while
    // the second opens.
    ASSERT_TRUE(
        until([&] { return dialogs().size() == 1 && named<QLineEdit>(dialogs().back(), "confirmName"); }));
    auto* field = named<QLineEdit>(dialogs().back(), "confirmName");
    auto* close = named<QPushButton>(dialogs().back(), "closeBusiness");
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(close->isEnabled());
    // Other capitals and outer spaces are enough to enable the button, as closeNameMatches allows
    // them.
    QTest::keyClicks(field, QStringLiteral("  BODEGA la esquina "));
    EXPECT_TRUE(close->isEnabled());
    ASSERT_TRUE(answer("closeBusiness"));
    ASSERT_TRUE(until([&] { return flow.isReady(); }));
    // Capitals as typed: the server's own comparison refuses them.
    EXPECT_EQ(lastParams("close_business")["p_confirm_name"], "BODEGA la esquina");
    EXPECT_TRUE(barSays(QStringLiteral("El nombre no coincide.")));
    // A name the server refuses is shown as an ordinary notice, not in the bar's error style.
    EXPECT_FALSE(bar()->isError());
}

// For a seller the flow ends by itself, with no dialog and no call.
TEST_F(CloseBusinessFlowTest, ASellerGetsNothing) {
    becomeSeller();
    auto flow = start();
    ASSERT_TRUE(until([&] { return flow.isReady(); }));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(calls("close_business"), 0);
}

} // namespace
} // namespace verallo::test
