/*
 * Takes pictures of the sales history, narrow and wide, alone or with one dialog over it, and
 * checks that its texts can be read and its amounts are not cut. Each case fills the fake backend
 * with a week of sales and leaves two more unsent on the device, then builds the screen and waits
 * until all of that has reached it. It then opens the filters and a tile, or selects a sale, and
 * puts up the dialog asked for. The same live screen is drawn light, switched to dark and drawn
 * again, so a colour that does not follow the theme shows up. The seeded sale numbers tie the
 * steps together: the dialogs and the selection look sales up by them.
 */
#include "gallery_support.h"

#include "support/contrast.h"
#include "support/readable_controls.h"

#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/date_range_picker.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "core/database/app_database.h"
#include "core/money/money.h"
#include "features/sales/history_fixture.h"
#include "features/sales/ui/history_dialogs.h"
#include "features/sales/ui/history_narrow_layout.h"
#include "features/sales/ui/history_screen.h"
#include "features/sales/ui/return_sheet.h"
#include "features/sales/ui/sale_tile.h"

#include <QCursor>
#include <QDir>

using namespace verallo;
using namespace verallo::test;

namespace {

// What lies over the history in a picture; None shows the page alone.
enum class Overlay { None, ReturnSheet, CancelDialog, DatePicker, SellerPicker };

struct HistoryShot {
    const char* name;
    QSize size;
    Overlay overlay = Overlay::None;
};

// The test framework finds this by its name and parameter type and prints the case by name in its
// messages, instead of dumping its bytes.
void PrintTo(const HistoryShot& shot, std::ostream* out) {
    *out << shot.name;
}

class HistoryGallery : public HistoryTest, public ::testing::WithParamInterface<HistoryShot> {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        applyTheme(buildTheme(Brightness::Light, false));
        // The test flips the drawer with toggle(), which opens it only from a known closed start.
        // What an earlier case left behind must not count.
        FilterDrawer::resetMemoryForTesting();
        ASSERT_TRUE(QDir().mkpath(dir));
    }
    void TearDown() override {
        // The screen works on the container, so it has to go before the base class tears that
        // down.
        screen.reset();
        // Objects handed to deleteLater() are destroyed only when this event is delivered, and no
        // event loop is running here to do it. Sending it now clears them while the container
        // still stands.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        applyTheme(buildTheme(Brightness::Light, false));
        HistoryTest::TearDown();
    }

    // A week of a small shop: cash and transfer, a credit sale, a cancelled one, an undone one, a partly
    // returned one with a delivery fee and a note, dollar rates, three sellers; and two sales still on this
    // device.
    void seedWeek() {
        const QString luis = addSeller(kSellerEmail, "Luis Martínez");
        const QString yudith = addSeller(QStringLiteral("yudith@example.com"), "Yudith Cabrera");
        // Builds a sale line from a product of the fake server, so name, price and id agree with
        // the catalogue. Quantities come as text and are parsed as decimals, which keeps "1.5"
        // exact.
        const auto line = [this](int product, const char* quantity, const char* returned = "0") {
            return RecordedSale::Line{qstr(serverProduct(product)["name"].get<std::string>()),
                                      Decimal::parse(quantity),
                                      Money::parse(serverProduct(product)["price_cup"]),
                                      Decimal::parse(returned), productId(product)};
        };
        struct Seed {
            int number;
            QDate day;
            QTime time;
            QString seller;
            QList<RecordedSale::Line> lines;
            const char* method = "cup_cash";
            // An empty value stands for a sale without a dollar rate, as in number 37; the others
            // carry 410, or 400 for number 38.
            std::optional<int> rate = 410;
        };
        const QDate monday(2026, 12, 14), tuesday(2026, 12, 15);
        std::vector<Seed> seeds;
        const auto seed = [&seeds](int number, QDate day, QTime time, QString seller,
                                   QList<RecordedSale::Line> lines, const char* method = "cup_cash",
                                   std::optional<int> rate = 410) {
            seeds.push_back(Seed{number, day, time, std::move(seller), std::move(lines), method, rate});
        };
        seed(41, tuesday, QTime(7, 40), shop.userId, {line(0, "2"), line(3, "1.5")});
        seed(40, tuesday, QTime(7, 5), luis, {line(2, "6")}, "cup_transfer");
        seed(39, monday, QTime(18, 30), yudith, {line(5, "1")});
        // The first line sold 2 and got 1 back, which makes this the partly returned sale. The
        // second sold 3 with nothing returned, so it still has room for the return sheet.
        seed(38, monday, QTime(15, 10), yudith, {line(4, "2", "1"), line(1, "3")}, "cup_cash", 400);
        seed(37, monday, QTime(12, 45), luis, {line(1, "3")}, "usd_cash", std::nullopt);
        seed(36, monday, QTime(11, 20), shop.userId, {line(6, "1"), line(0, "4")}, "cup_transfer");
        seed(35, monday, QTime(9, 55), luis, {line(2, "12")});
        seed(34, monday, QTime(8, 30), shop.userId, {line(3, "2.5")});
        for (const Seed& seed : seeds) {
            RecordedSale sale;
            sale.businessId = business();
            sale.number = seed.number;
            sale.soldAt = havana(seed.day, seed.time);
            sale.soldBy = seed.seller;
            sale.lines = seed.lines;
            sale.paymentMethod = QLatin1String(seed.method);
            if (seed.rate)
                sale.rate = Decimal(*seed.rate);
            // The special states hang on the sale number: 38 has a rate set by hand, a delivery
            // fee and a note, 40 is a pending payment made offline, and 39 is cancelled.
            // Renumbering a seed moves its state to another sale.
            sale.manualRate = seed.number == 38;
            sale.pendingPayment = seed.number == 40;
            sale.offline = seed.number == 40;
            sale.cancelled = seed.number == 39;
            if (seed.number == 38) {
                sale.deliveryFee = Decimal(150);
                sale.notes = QStringLiteral("Entregar en calle 23 entre L y M");
            }
            const Json recorded = addRecordedSale(backend, sale);
            // Undone by its seller right after it was made.
            if (seed.number == 35)
                for (Json& row : backend.table(QStringLiteral("sales")))
                    if (row["id"] == recorded["id"])
                        row["status"] = "undone";
        }
        // Only the two sales made from here on meet the outage; the week above was written
        // straight to the backend. settleScreen() waits for exactly two unsent sales, so their
        // number must match there.
        goOfflineForSales();
        sell(Cart().add(lineOf(0, "1")));
        sell(Cart().add(lineOf(1, "2")));
        backend.clearFaults();
    }

    void settleScreen() {
        // The parts of the screen fill independently, so each one is waited for: the rows, the
        // admin role, the unsent count, the member names and the state of the intro. Every poll
        // flushes the container and runs the events that carry the results on.
        ASSERT_TRUE(runUntil([&] {
            container->flush();
            QCoreApplication::processEvents();
            return screen->flow()->content() == HistoryFlow::Content::Rows && screen->flow()->isAdmin() &&
                   screen->flow()->unsentCount() == 2 && screen->flow()->memberName(shop.userId) &&
                   screen->narrow()->intro()->state() != ScreenIntro::State::Unknown;
        }));
        // Puts the resizing of the intro at its end time, so the picture does not catch it half
        // way.
        screen->narrow()->intro()->sizeBox()->animation()->setCurrentTime(ScreenIntro::kResizeMs);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Finds a sale by its printed number among those the flow now shows, so it needs a settled
    // screen. It returns a reference and cannot answer "none", hence the exception, which fails
    // the test.
    const SaleRow& saleNumbered(const QString& number) {
        for (int i = 0; i < screen->flow()->shownCount(); ++i)
            if (screen->flow()->shownSale(i).numberText() == number)
                return screen->flow()->shownSale(i);
        throw std::runtime_error("no such sale");
    }

    void openOverlay(Overlay overlay) {
        switch (overlay) {
        case Overlay::None:
            return;
        case Overlay::ReturnSheet: {
            SoftDialog* dialog = openReturnSheet(
                screen.get(), std::make_shared<ReturnFlow>(*container, saleNumbered(QStringLiteral("38"))));
            auto* sheet = dialog->findChild<ReturnSheet*>();
            ASSERT_NE(sheet, nullptr);
            // The id is copied before the amounts change. Two increases fit the second seeded line
            // of sale 38, where 3 were sold and none returned: the sheet then shows 2 going back.
            const QString line = sheet->flow()->items().at(1).id;
            sheet->flow()->increase(line);
            sheet->flow()->increase(line);
            break;
        }
        case Overlay::CancelDialog:
            openCancelDialog(screen.get(), saleNumbered(QStringLiteral("41")));
            break;
        case Overlay::SellerPicker: {
            QList<SellerChoice> members;
            // Each name fills both fields of its choice, and the current seller passed below is
            // the same text as one of them.
            for (const char* name : {"Ana Pérez", "Luis Martínez", "Yudith Cabrera"})
                members.append({QString::fromUtf8(name), QString::fromUtf8(name)});
            openSellerPicker(screen.get(), members, QStringLiteral("Luis Martínez"));
            break;
        }
        case Overlay::DatePicker:
            // The range may run up to 15 December, the last seeded day. The one already chosen, 7
            // to 13 December, is the full week from Monday to Sunday before the seeded sales.
            openDateRangePicker(screen.get(), {QDate(2024, 1, 1), QDate(2026, 12, 15),
                                               DateRange{QDate(2026, 12, 7), QDate(2026, 12, 13)},
                                               QStringLiteral("Ventas entre estas fechas")});
            break;
        }
        settleLayout();
    }

    // Posted layout requests go through too (a tile that opened, a dialog that came up).
    static void settleLayout() {
        // Handling one posted event can post another, as when a child's new size makes its parent
        // lay out again. Several rounds let such chains run out, and the fixed number keeps the
        // loop from hanging.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Declared before the screen, so it is in force when the screen is built and is released only
    // after the screen's own member is destroyed.
    ScopedReduceMotion still{true};
    std::unique_ptr<HistoryScreen> screen;
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

// Built light, shot, then switched to dark while shown and shot again; every text reads on what is behind
// it.
TEST_P(HistoryGallery, LightThenDarkAtRunTime) {
    const HistoryShot& shot = GetParam();
    seedWeek();
    screen = std::make_unique<HistoryScreen>(*container, std::nullopt, std::nullopt, std::nullopt,
                                             HistoryNavigation{[](const QString&) {}});
    // The screen stands here without a parent window, so it must paint its own background for the
    // texts to be judged against.
    screen->setAutoFillBackground(true);
    QCursor::setPos(-1000, -1000);
    screen->resize(shot.size);
    screen->show();
    settleScreen();
    // The layout follows the size given above, so it is asked only after the screen was resized
    // and shown. The narrow one needs its filters and first tile opened to show them; the wide one
    // gets a selected sale instead.
    if (!screen->isWide()) {
        screen->narrow()->filters()->toggle();
        screen->narrow()->tiles().at(0)->setOpen(true, false);
    } else {
        screen->flow()->select(saleNumbered(QStringLiteral("38")).id);
    }
    openOverlay(shot.overlay);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    settleLayout();

    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        if (brightness == Brightness::Dark) {
            applyTheme(buildTheme(Brightness::Dark, false));
            settleLayout();
        }
        const QString theme =
            brightness == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QImage image = renderAt(screen.get(), 2);
        const QString file =
            QStringLiteral("%1/history-%2-%3.png").arg(dir, QString::fromLatin1(shot.name), theme);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_FALSE(isOneColour(image, 3));
        // Over a dialog only its own texts must read: the page behind it is dimmed on purpose.
        SoftDialog* dialog = screen->findChild<SoftDialog*>();
        if (dialog) {
            // The lower bound matters as much as the contrast: a picture with hardly any texts in
            // it would otherwise pass with nothing checked.
            EXPECT_GE(expectReadableTexts(screen.get(), image, file, dialog->content()), 3);
        } else {
            EXPECT_GT(expectReadableTexts(screen.get(), image, file), 10);
            expectNamedControls(screen.get(), file);
        }
    }
    SoftDialog* dialog = screen->findChild<SoftDialog*>();
    // Without a dialog the null pointer leaves the check on the whole screen; with one it is
    // limited to the dialog's content.
    expectNoAmountCut(screen.get(), QStringLiteral("%1/history-%2").arg(dir, QString::fromLatin1(shot.name)),
                      QString::fromLatin1(shot.name), dialog ? dialog->content() : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shots, HistoryGallery,
                         ::testing::Values(HistoryShot{"narrow", {420, 1000}},
                                           HistoryShot{"wide", {1280, 800}},
                                           HistoryShot{"return-sheet", {1280, 800}, Overlay::ReturnSheet},
                                           HistoryShot{"cancel", {420, 900}, Overlay::CancelDialog},
                                           HistoryShot{"dates", {420, 900}, Overlay::DatePicker},
                                           HistoryShot{"sellers", {420, 900}, Overlay::SellerPicker}),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

} // namespace
