/*
 * Drives the platform administration screens in a shown window against the test backend: the
 * tabbed panel, the users' comments and the usage figures. A test prepares the backend's rows
 * where it needs them, places a screen on the fixture's container and acts on it by clicks, keys
 * or direct calls. Answers arrive while events run, so until() stands between an action and what
 * it should bring about. The checks then look at both ends: what the widgets show, and which
 * procedures were called with which parameters.
 */
#include "platform_fixture.h"

#include "app/ui/choice_chip.h"
#include "app/ui/empty_state.h"
#include "app/ui/enter_presses_buttons.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"
#include "core/time/spanish_dates.h"
#include "features/platform_admin/ui/admin_flows.h"
#include "features/platform_admin/ui/admin_screen.h"
#include "features/platform_admin/ui/feedback_admin_screen.h"
#include "features/platform_admin/ui/stats_admin_screen.h"
#include "features/reports/ui/bar_chart.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>

using namespace verallo;
using namespace verallo::test;

namespace {

class PlatformScreensTest : public PlatformTest {
protected:
    // A function that returns a value cannot use ASSERT, so a panel that never shows its body is
    // recorded as a failure and still returned to the test.
    AdminScreen* openPanel() {
        auto* screen = place(new AdminScreen(*container));
        EXPECT_TRUE(until([&] { return screen->shown() == PlatformAdminFrame::Shown::Body; }));
        return screen;
    }
    // Rows without a value mean that no answer has come yet, while an empty list is an answer;
    // waiting for has_value() accepts both full and empty lists. `view` is tested first so that a
    // tab without a list fails the check before anything is read through it.
    AdminListView* tab(AdminScreen* screen, int index) {
        screen->tabs()->setCurrentIndex(index);
        auto* view = qobject_cast<AdminListView*>(screen->tabView(index));
        EXPECT_TRUE(view && until([&] { return view->flow()->rows().has_value(); }));
        return view;
    }
    // Gathers the text blocks at any depth below `root`, hidden ones included, so finding a text
    // here does not prove that it is visible.
    static QStringList texts(QWidget* root) {
        QStringList out;
        for (TextBlock* block : root->findChildren<TextBlock*>())
            out << block->text();
        return out;
    }
    // Row i is i + 1 minutes old, so the first row is the newest. The id is made of kind and
    // number: two calls with different kinds stay apart, but two with the same kind would repeat
    // ids.
    void addFeedback(int count, const char* kind, const QString& message = {}) {
        for (int i = 0; i < count; ++i)
            backend.table(u("feedback"))
                .push_back(Json{
                    {"id", sstr(QStringLiteral("f-%1-%2").arg(QLatin1String(kind)).arg(i))},
                    {"user_id", sstr(shop.userId)},
                    {"kind", kind},
                    {"message", sstr(message.isEmpty() ? QStringLiteral("Comentario %1").arg(i) : message)},
                    {"app_version", "0.26.0"},
                    {"created_at",
                     sstr(clock.now().addSecs(-60 * (i + 1)).toUTC().toString(Qt::ISODateWithMs))}});
    }
};

TEST_F(PlatformScreensTest, AShopOwnerWhoDoesNotRunThePlatformIsToldSo) {
    signInAs(kSellerEmail);
    ASSERT_TRUE(checked());
    // A missing answer counts as true here, so only a definite "no" lets the test go on.
    ASSERT_FALSE(container->read(isPlatformAdminProvider).valueOrNull().value_or(true));
    // Functions rather than finished screens, so that each screen is built, checked and deleted
    // before the next one exists.
    const std::vector<std::function<PlatformAdminFrame*()>> screens{
        [&] { return new AdminScreen(*container); }, [&] { return new FeedbackAdminScreen(*container); },
        [&] { return new StatsAdminScreen(*container); }};
    for (const auto& make : screens) {
        auto* screen = place(make());
        ASSERT_TRUE(until([&] { return screen->shown() == PlatformAdminFrame::Shown::Denied; }));
        EXPECT_EQ(screen->bar()->title(), QString());
        EXPECT_TRUE(screen->bar()->backButton()->isVisibleTo(screen)) << "the page keeps its way back";
        auto* denied = named<EmptyState>(screen, u("denied"));
        EXPECT_EQ(denied->message(), u("Esta sección es solo para la administración de la plataforma."));
        EXPECT_EQ(screen->body(), nullptr);
        delete screen;
    }
    // Call counts cannot be negative, so a sum of 0 means that none of the three procedures was
    // asked for data on behalf of someone without the right to it.
    EXPECT_EQ(calls("admin_overview") + calls("admin_list_feedback") + calls("admin_stats"), 0);
}

TEST_F(PlatformScreensTest, ThePanelOpensOnItsSummaryWhichIsReadOncePerVisit) {
    // Added before the panel opens, because the summary is read only once and must already count
    // this report.
    addCatalogReport(backend, mayraShop, "fraude", QString(),
                     clock.now().toUTC().toString(Qt::ISODateWithMs));
    AdminScreen* screen = openPanel();
    EXPECT_EQ(screen->bar()->title(), u("Panel de plataforma"));
    QStringList tabs;
    for (int i = 0; i < screen->tabs()->count(); ++i)
        tabs << screen->tabs()->tabText(i);
    EXPECT_EQ(tabs,
              (QStringList{u("Resumen"), u("Denuncias"), u("Negocios"), u("Usuarios"), u("Actividad")}));
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
    auto* summary = qobject_cast<AdminOverviewView*>(screen->tabView(0));
    ASSERT_TRUE(until([&] { return summary->shownPart()->objectName() == u("content"); }));
    EXPECT_TRUE(texts(summary).contains(u("Denuncias abiertas")));
    // Passes through every tab and returns to the summary twice, which would raise the count of
    // calls if coming back read it again.
    for (int i : {1, 2, 3, 4, 0, 2, 0})
        screen->tabs()->setCurrentIndex(i);
    // The result is not checked: this wait and the event round after it only give a second read of
    // the summary time to show up in the count.
    until([&] { return screen->tabView(4) != nullptr; });
    QCoreApplication::processEvents();
    EXPECT_EQ(calls("admin_overview"), 1);
    // The warning figures: one open report in the danger colour, no hidden catalogue in the usual one.
    std::map<QString, QColor> colours;
    // The accessible name holds both label and number, as in "Denuncias abiertas: 1", so the
    // lookups below check the figures too: with any other count at() finds no entry and throws.
    for (TextBlock* figure : summary->findChildren<TextBlock*>(u("figure")))
        colours[figure->parentWidget()->accessibleName()] = figure->style().color;
    EXPECT_EQ(colours.at(u("Denuncias abiertas: 1")), QColor(AppColors::danger()));
    EXPECT_NE(colours.at(u("Catálogos ocultos: 0")), QColor(AppColors::danger()));
}

TEST_F(PlatformScreensTest, NamesAndNotesAreDrawnAsTheyWereWritten) {
    AdminScreen* screen = openPanel();
    AdminListView* businesses = tab(screen, 2);
    EXPECT_TRUE(texts(businesses).contains(u("Dulcería <b>Mayra</b>")));
    // Restoring needs no note and sends an empty one.
    for (Json& row : backend.table(u("businesses")))
        if (row["id"] == sstr(mayraShop))
            row["moderation_status"] = "hidden";
    // The list was read before the row was changed to hidden, so it has to be read again before it
    // can offer "Restaurar".
    await(businesses->flow()->reload());
    ASSERT_TRUE(until([&] {
        return !businesses->actionButtons().isEmpty() &&
               businesses->findChild<QAbstractButton*>(u("action:Restaurar"));
    }));
    businesses->findChild<QAbstractButton*>(u("action:Restaurar"))->click();
    ASSERT_TRUE(confirmNote(QString()));
    ASSERT_TRUE(
        until([&] { return calls("admin_set_business_moderation") == 1 && !businesses->flow()->isBusy(); }));
    EXPECT_EQ(lastParams("admin_set_business_moderation"),
              (Json{{"p_business", sstr(mayraShop)}, {"p_hidden", false}, {"p_note", ""}}));
}

TEST_F(PlatformScreensTest, HidingNeedsANoteBeforeConfirmDoesAnything) {
    AdminScreen* screen = openPanel();
    AdminListView* businesses = tab(screen, 2);
    // The first button of that name will do, since the checks look at the note that is sent and
    // not at the shop.
    QAbstractButton* hide = businesses->findChild<QAbstractButton*>(u("action:Ocultar catálogo"));
    ASSERT_NE(hide, nullptr);
    hide->click();
    ASSERT_TRUE(until([&] { return !dialogs().isEmpty(); }));
    EXPECT_FALSE(confirmNote(u("   "))) << "a blank note keeps the dialog open";
    EXPECT_TRUE(hide->isEnabled() == false) << "the buttons wait while the note is asked";
    // The same dialog is still open after the blank note, so this call fills it in again. The
    // spaces around the text are not sent, as the last check shows.
    EXPECT_TRUE(confirmNote(u("  Vende armas ")));
    ASSERT_TRUE(
        until([&] { return calls("admin_set_business_moderation") == 1 && !businesses->flow()->isBusy(); }));
    EXPECT_EQ(lastParams("admin_set_business_moderation")["p_note"], "Vende armas");
}

TEST_F(PlatformScreensTest, TheKeyboardAloneSearchesActsAndClosesTheNote) {
    // A focused Qt button normally answers Space rather than Return, and this test presses the
    // suspend button with Return.
    pressFocusedButtonsWithEnter();
    // QApplication::focusWidget() gives a widget only while its window is the active one, and the
    // checks below depend on it.
    QApplication::setActiveWindow(window.get());
    AdminScreen* screen = openPanel();
    screen->tabs()->setFocus();
    // The panel starts on tab 0, so three steps to the right end on tab 3, the users.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(screen->tabs(), Qt::Key_Right);
    ASSERT_EQ(screen->tabs()->currentIndex(), 3);
    auto* users = qobject_cast<AdminListView*>(screen->tabView(3));
    ASSERT_TRUE(until([&] { return users->flow()->rows().has_value(); }));
    QTest::keyClick(screen->tabs(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), users->searchField());
    QTest::keyClicks(users->searchField(), u(" mayra "));
    QTest::keyClick(users->searchField(), Qt::Key_Return);
    // The full list already has rows, so has_value() would be true at once. One row with one
    // button is what tells the result of the search from the list before it.
    ASSERT_TRUE(until([&] {
        return users->flow()->rows() && users->flow()->rows()->size() == 1 &&
               users->actionButtons().size() == 1;
    }));
    EXPECT_EQ(lastParams("admin_list_users"), (Json{{"p_search", "mayra"}}));
    // The button in the found row is new, and Tab passes over widgets that are not visible yet.
    settleLayouts();
    QTest::keyClick(users->searchField(), Qt::Key_Tab);
    QAbstractButton* suspend = users->actionButtons().front();
    ASSERT_EQ(QApplication::focusWidget(), suspend)
        << QApplication::focusWidget()->metaObject()->className() << " "
        << QApplication::focusWidget()->objectName().toStdString();
    QTest::keyClick(suspend, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return !dialogs().isEmpty(); }));
    // Sent to whatever holds the focus in the dialog, as a real key press would be, so the test
    // also relies on the dialog taking the focus when it opens.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return dialogs().isEmpty() && !users->flow()->isBusy(); }));
    EXPECT_EQ(calls("admin_set_user_suspended"), 0);
}

// A search that finds nobody says so, on every list: no blank page.
TEST_F(PlatformScreensTest, AListWithNothingToShowSaysSo) {
    AdminScreen* screen = openPanel();
    struct Case {
        int tab;
        const char* said;
    };
    for (const Case& c : {Case{2, "No hay negocios que mostrar."}, Case{3, "No hay usuarios que mostrar."}}) {
        AdminListView* list = tab(screen, c.tab);
        list->searchField()->setText(u("nadie se llama así"));
        QTest::keyClick(list->searchField(), Qt::Key_Return);
        // An answer with no rows is awaited, not merely a missing one; otherwise the text could be
        // looked for while the search is still running.
        ASSERT_TRUE(until([&] { return list->flow()->rows() && list->flow()->rows()->empty(); })) << c.said;
        settleLayouts();
        EXPECT_TRUE(texts(list).contains(QString::fromUtf8(c.said)))
            << texts(list).join(u(" | ")).toStdString();
    }
}

TEST_F(PlatformScreensTest, CommentsPageByHundredsAndSayWhenThereAreNoMore) {
    // Exactly one full page, so the screen must still offer "Cargar más" and learns only from the
    // next, empty answer that the list has ended.
    addFeedback(100, "error");
    auto* screen = place(new FeedbackAdminScreen(*container));
    // The body is missing until the platform check has answered, so it is tested before its cards
    // and its pager are used.
    ASSERT_TRUE(until([&] {
        return screen->feedbackBody() && screen->feedbackBody()->cards().size() == 100 &&
               !screen->feedbackBody()->pager()->isLoading();
    }));
    FeedbackBody* body = screen->feedbackBody();
    auto* more = body->footer()->findChild<QPushButton*>(u("more"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), u("Cargar más"));
    more->click();
    ASSERT_TRUE(until([&] { return body->footer()->findChild<TextBlock*>(u("end")) != nullptr; }));
    EXPECT_EQ(body->cards().size(), 100);
    // Without a chosen kind p_kind is left out altogether rather than sent empty; the request for
    // "idea" below does carry it.
    EXPECT_EQ(lastParams("admin_list_feedback"), (Json{{"p_limit", 100}, {"p_offset", 100}}));

    // A kind with nothing, then every kind of an empty list.
    body->chips()[1]->click();
    ASSERT_TRUE(until([&] { return body->shownPart()->objectName() == u("empty"); }));
    EXPECT_EQ(lastParams("admin_list_feedback"),
              (Json{{"p_limit", 100}, {"p_offset", 0}, {"p_kind", "idea"}}));
    EXPECT_EQ(static_cast<EmptyState*>(body->shownPart())->message(), u("No hay comentarios de este tipo."));
    EXPECT_TRUE(body->chips()[1]->isChecked());
    backend.table(u("feedback")).clear();
    body->chips()[0]->click();
    // The empty part is still there from the chip before, so its name alone would let this pass at
    // once. The pager must also have dropped the kind and finished loading before the message is
    // read.
    ASSERT_TRUE(until([&] {
        return body->shownPart()->objectName() == u("empty") && !body->pager()->isLoading() &&
               !body->pager()->kind();
    }));
    EXPECT_EQ(static_cast<EmptyState*>(body->shownPart())->message(), u("Aún no hay comentarios."));
}

TEST_F(PlatformScreensTest, OnlyALongCommentFoldsAndUnfolds) {
    addFeedback(1, "idea", QString(141, u'a'));
    addFeedback(1, "otro", u("Corto <i>sin</i> marcas"));
    auto* screen = place(new FeedbackAdminScreen(*container));
    ASSERT_TRUE(until([&] { return screen->feedbackBody() && screen->feedbackBody()->cards().size() == 2; }));
    const QList<FeedbackCard*> cards = screen->feedbackBody()->cards();
    // Both comments are the first of their kind and so have the same time, which leaves their
    // order open. The link, which only the long one has, tells them apart.
    FeedbackCard* longCard = cards[0]->link() ? cards[0] : cards[1];
    FeedbackCard* shortCard = cards[0]->link() ? cards[1] : cards[0];
    EXPECT_EQ(shortCard->link(), nullptr);
    EXPECT_EQ(shortCard->message()->text(), u("Corto <i>sin</i> marcas"));
    EXPECT_EQ(longCard->link()->text(), u("Ver completo"));
    EXPECT_EQ(longCard->header(), u("hace 1 min · versión 0.26.0"));
    click(longCard->card());
    EXPECT_TRUE(longCard->isExpanded());
    EXPECT_EQ(longCard->link()->text(), u("Ver menos"));
    // Called directly because a short comment has no link; toggling must leave it as it is.
    shortCard->toggle();
    EXPECT_FALSE(shortCard->isExpanded());
}

TEST_F(PlatformScreensTest, TheWeekLabelsEveryBarAndLongerPeriodsDoNot) {
    // The day is taken in UTC, because the local date can differ from it around midnight and would
    // shift every expected figure by one.
    const QDate today = clock.now().toUTC().date();
    // The day d days ago gets d + 1 openings, so each bar has its own height and a figure shows
    // which day it came from. The 90 days reach well past the 30 that the screen asks for first.
    for (int day = 0; day < 90; ++day)
        countUsage(backend, u("app:open"), today.addDays(-day).toString(Qt::ISODate), day + 1);
    for (int v = 0; v < 10; ++v)
        countUsage(backend, QStringLiteral("app:open:v0.%1.0").arg(v), today.toString(Qt::ISODate), v);
    auto* screen = place(new StatsAdminScreen(*container));
    ASSERT_TRUE(until([&] { return screen->statsBody() && screen->statsBody()->flow()->stats(); }));
    StatsBody* body = screen->statsBody();
    EXPECT_EQ(lastParams("admin_stats"), (Json{{"p_days", 30}}));
    EXPECT_EQ(body->chart()->labels(), QStringList(30, QString()));
    // Thirty days with today included begin 29 days ago, and that day has 29 + 1 = 30 openings,
    // the most in the period.
    EXPECT_EQ(body->chart()->headerText(), spanishShortDay(today.addDays(-29)) + u(": 30"));
    EXPECT_TRUE(
        body->chart()->accessibleNodeLabel().endsWith(u(" en 30 días. Toca una barra para ver el día.")))
        << body->chart()->accessibleNodeLabel().toStdString();
    // Ten versions were counted but only eight are listed, each with two text blocks; with the
    // header that makes 17.
    EXPECT_EQ(body->versions()->findChildren<TextBlock*>().size(), 1 + 8 * 2) << "the header and 8 rows";
    body->period()->segment(0)->click();
    // Checked straight after the click, before events run again, so the answer for the week cannot
    // have replaced the old figures yet.
    EXPECT_TRUE(body->chart()->isDimmed()) << "the old figures stay, dimmed, while the week loads";
    ASSERT_TRUE(until([&] { return !body->flow()->isLoading(); }));
    EXPECT_FALSE(body->chart()->isDimmed());
    ASSERT_EQ(body->chart()->labels().size(), 7);
    for (const QString& label : body->chart()->labels())
        EXPECT_FALSE(label.isEmpty());
    // The version keys begin with "app:open" as well, yet only the plain counter is offered as a
    // choice.
    EXPECT_EQ(body->chips().size(), 1) << "the versions get no chip";
}

} // namespace
