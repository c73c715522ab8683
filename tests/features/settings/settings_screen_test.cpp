/*
 * Checks the settings menu and its sections as the user sees them: signing out, the account,
 * support, privacy and appearance. Most tests place a screen in the window, change the database,
 * the backend or the signed-in user underneath it, and wait until the rows follow. Values written
 * straight to storage do not reach a provider that has already read them, so those tests
 * invalidate it themselves. Two tests build their own container, because they need other overrides
 * than the fixture gives.
 */
#include "settings_fixture.h"

#include "app/app_keys.h"
#include "app/notifications/text_share_sheet.h"
#include "app/theme/theme_mode.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/settings_row.h"
#include "core/backend/backend_auth.h"
#include "features/account/account_keys.h"
#include "features/account/review_prompt.h"
#include "features/more/ui/menu_row.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/products/data/products_providers.h"
#include "features/settings/ui/feedback_tiles.h"
#include "features/settings/ui/settings_screen.h"
#include "features/settings/ui/settings_section_screen.h"
#include "features/team/ui/share_products_switch.h"
#include "support/recording_share_targets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>

namespace verallo::test {
namespace {

// Adds waiting for the outbox count, opening a section by its id, and collecting the titles of its
// rows.
class SettingsScreenTest : public SettingsTest {
protected:
    // Waits until the unsent operations of the user are `count`.
    void unsent(size_t count) {
        // Queued operations reach the provider some time after they are written, so a screen that
        // counts them is placed only when the number is right.
        ASSERT_TRUE(until([&] {
            const auto ops = container->read(unsyncedOpsProvider).valueOrNull();
            return ops && size_t(ops->size()) == count;
        }));
    }
    SettingsSectionScreen* section(const char* id) {
        return place(new SettingsSectionScreen(*container, QString::fromUtf8(id)));
    }
    // Rows with RowTexts are listed only when visible within `root`. A MenuRow that the first
    // branch does not take is listed whether visible or not.
    static QStringList titles(QWidget* root) {
        QStringList shown;
        for (QWidget* row : root->findChildren<QWidget*>()) {
            if (auto* texts = dynamic_cast<RowTexts*>(row); texts && row->isVisibleTo(root))
                shown << texts->title();
            else if (auto* menu = qobject_cast<MenuRow*>(row))
                shown << menu->entry().title;
        }
        return shown;
    }
};

// Three unsent operations in three states, of which one is pending, so footer and dialog both say
// 1. Their wording differs on purpose of the test: "1 ventas" in the footer, "1 venta" in the
// dialog.
TEST_F(SettingsScreenTest, TheSignOutFooterIsAlwaysPluralAndTheDialogCountsSales) {
    queue(OutboxStatus::Pending);
    queue(OutboxStatus::Conflict);
    queue(OutboxStatus::Failed);
    unsent(3);
    auto* screen = place(new SettingsScreen(*container));
    EXPECT_EQ(screen->bar()->title(), QStringLiteral("Configuración"));
    EXPECT_EQ(screen->businessName(), QStringLiteral("Bodega La Esquina"));
    // Only the pending operation counts.
    EXPECT_EQ(screen->pendingCount(), 1);
    EXPECT_EQ(
        screen->signOutGroup()->footer(),
        QStringLiteral("Hay 1 ventas sin sincronizar: se enviarán al volver a entrar con esta cuenta."));
    QStringList sections;
    // Compared as a list, so the order of the sections counts as well as their routes.
    for (MenuRow* row : screen->findChildren<MenuRow*>())
        sections << row->entry().route;
    EXPECT_EQ(sections,
              (QStringList{"/mas/ajustes/cuenta", "/mas/ajustes/apariencia", "/mas/ajustes/avisos",
                           "/mas/ajustes/impresion", "/mas/ajustes/soporte", "/mas/ajustes/privacidad"}));

    click(screen->signOutRow());
    ASSERT_TRUE(until([&] { return !dialogs().isEmpty(); }));
    EXPECT_NE(dialogs().back()->findChild<QLabel*>(), nullptr);
    QStringList texts;
    for (QLabel* label : dialogs().back()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Hay 1 venta sin enviar. Se enviarán cuando vuelvas a entrar con esta "
                                      "cuenta y tengas internet.")));
    // Declining must keep the session. The row then has to open the dialog a second time for the
    // answer that signs out.
    ASSERT_TRUE(answer("decline"));
    EXPECT_TRUE(client->auth().currentSession().has_value());
    click(screen->signOutRow());
    ASSERT_TRUE(answer("confirm"));
    ASSERT_TRUE(until([&] { return !client->auth().currentSession().has_value(); }));
    // The unsent sale waits for the next sign-in.
    EXPECT_EQ(await(db->select(db->outboxOps)).size(), 3);
}

// With an empty outbox there is nothing to warn about, so the dialog speaks of the e-mail and
// password instead of unsent sales.
TEST_F(SettingsScreenTest, WithNothingPendingTheFooterGoesAndTheDialogAsksForThePassword) {
    auto* screen = place(new SettingsScreen(*container));
    EXPECT_TRUE(screen->signOutGroup()->footer().isEmpty());
    // Keyboard alone: the row takes the focus and Enter opens the dialog.
    screen->signOutRow()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->signOutRow(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return !dialogs().isEmpty(); }));
    QStringList texts;
    for (QLabel* label : dialogs().back()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tendrás que volver a escribir tu correo y contraseña.")));
    // Escape counts as declining: the dialog goes and the session stays.
    QTest::keyClick(dialogs().back(), Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return dialogs().isEmpty(); }));
    EXPECT_TRUE(client->auth().currentSession().has_value());
}

// An id that matches no section still gives a usable screen, with the general title and an empty
// state as its body.
TEST_F(SettingsScreenTest, AnUnknownSectionSaysItNoLongerExists) {
    auto* screen = section("xyz");
    EXPECT_EQ(screen->bar()->title(), QStringLiteral("Configuración"));
    auto* empty = qobject_cast<EmptyState*>(screen->body());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), QStringLiteral("Esta sección ya no existe."));
}

TEST_F(SettingsScreenTest, TheAccountSectionShowsTheRoleAndTheBusinessesOwnZone) {
    // The zone is changed in the backend's own table, so the membership already read still holds
    // the former one. It has to be invalidated and read again before the section is built.
    for (Json& row : backend.table(QStringLiteral("businesses")))
        if (row["id"] == sstr(shop.businessId))
            row["timezone"] = "Europe/Madrid";
    container->invalidate(membershipProvider);
    membership();
    auto* screen = section("cuenta");
    EXPECT_EQ(screen->bar()->title(), QStringLiteral("Cuenta"));
    auto* business = named<InfoRow>(screen, "businessRow");
    auto* user = named<InfoRow>(screen, "userRow");
    EXPECT_EQ(business->title(), QStringLiteral("Bodega La Esquina"));
    EXPECT_EQ(business->subtitle(), QStringLiteral("Negocio · Europe/Madrid"));
    EXPECT_EQ(user->title(), kEmail);
    EXPECT_EQ(user->subtitle(), QStringLiteral("Administrador"));

    becomeSeller();
    // The row is looked up by name on every try, because the one found before the change of user
    // may have been replaced.
    ASSERT_TRUE(until([&] {
        auto* row = named<InfoRow>(screen, "userRow");
        return row && row->subtitle() == QStringLiteral("Vendedor");
    }));
    EXPECT_EQ(named<InfoRow>(screen, "userRow")->title(), kSellerEmail);
}

// Both sections are opened as the owner first, which proves that the rows exist. The same screens
// must then lose them when the user changes, without being opened again.
TEST_F(SettingsScreenTest, ASellerSeesNeitherTheWizardNorTheShopsRiskRows) {
    auto* support = section("soporte");
    EXPECT_NE(named<SettingsRow>(support, "wizardRow"), nullptr);
    auto* privacy = section("privacidad");
    EXPECT_NE(privacy->findChild<ShareProductsSwitch*>(), nullptr);
    EXPECT_NE(named<SettingsRow>(privacy, "closeBusinessRow"), nullptr);

    becomeSeller();
    ASSERT_TRUE(until([&] { return named<SettingsRow>(support, "wizardRow") == nullptr; }));
    ASSERT_TRUE(until([&] { return named<SettingsRow>(privacy, "closeBusinessRow") == nullptr; }));
    // A search that finds nothing means the switch is gone from the screen, not merely hidden.
    EXPECT_EQ(privacy->findChild<ShareProductsSwitch*>(), nullptr);
    EXPECT_EQ(named<GroupedSection>(privacy, "riskGroup"), nullptr);
    // The analytics switch remains for a seller, so the section loses only the parts that concern
    // the shop.
    EXPECT_NE(privacy->findChild<AnalyticsSwitch*>(), nullptr);
    EXPECT_FALSE(titles(support).contains(QStringLiteral("Compartir enlace de descarga")))
        << "the desktop build offers no phone package";
}

// Goes through the three states of the tutorial: no stored value, "skipped" and "done". The key
// ends in the user's id, so the state belongs to one user.
TEST_F(SettingsScreenTest, TheWizardRowFollowsItsTutorial) {
    auto* support = section("soporte");
    // Found once and used to the end, so the row must stay alive and change its subtitle in place.
    auto* wizard = named<SettingsRow>(support, "wizardRow");
    ASSERT_TRUE(until([&] {
        return wizard->subtitle() == QStringLiteral("Elige tu tipo de negocio y crea productos de ejemplo");
    }));
    await(db->setValue(QStringLiteral("first_run_done:") + shop.userId, QStringLiteral("skipped")));
    // The value was written directly to the database, and the provider keeps its earlier answer
    // until it is invalidated.
    container->invalidate(tutorialStateProvider(kWizardTutorial));
    ASSERT_TRUE(until([&] { return wizard->subtitle() == QStringLiteral("Lo omitiste · toca para verlo"); }));
    await(db->setValue(QStringLiteral("first_run_done:") + shop.userId, QStringLiteral("done")));
    container->invalidate(tutorialStateProvider(kWizardTutorial));
    ASSERT_TRUE(
        until([&] { return wizard->subtitle() == QStringLiteral("Completado · toca para repetirlo"); }));
}

TEST_F(SettingsScreenTest, TheIntrosComeBackForEveryUser) {
    // Two keys have the prefix to be removed, and two must survive. "intro-hidden:x" has a hyphen
    // where the prefix has an underscore: in an SQL LIKE pattern an unescaped underscore matches
    // any single character and would take that key as well.
    for (const char* key : {"intro_hidden:ventas", "intro_hidden:catalogo", "intro-hidden:x", "theme_mode"})
        await(db->setValue(QLatin1String(key), QStringLiteral("1")));
    auto* support = section("soporte");
    click(named<SettingsRow>(support, "introsRow"));
    EXPECT_TRUE(barSays(QStringLiteral("Listo. Verás otra vez los recuadros de ayuda en cada pantalla.")));
    QStringList keys;
    // The stored membership comes from signing in and not from this test, so it is left out of the
    // comparison.
    for (const KeyValue& row : await(db->select(db->keyValues)))
        if (row.key != QStringLiteral("membership:") + shop.userId)
            keys << row.key;
    // Sorted because the query asks for no order.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"intro-hidden:x", "theme_mode"}));
}

// Ten sales are written as a counter instead of being made one by one. The prompt is found in the
// section at once, but its visibility has to be waited for.
TEST_F(SettingsScreenTest, TheFeedbackPromptShowsAfterTenSalesAndGoesOnceAnswered) {
    await(db->setValue(QStringLiteral("review_sales_count"), QStringLiteral("10")));
    auto* support = section("soporte");
    FeedbackPrompt* prompt = support->findChild<FeedbackPrompt*>();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(until([&] { return prompt->isVisibleTo(support); }));
    click(prompt->laterButton());
    ASSERT_TRUE(until([&] { return !prompt->isVisibleTo(support); }));
    // Only the start of the stored value is checked. It shows that the answer was kept, not just
    // that the prompt was hidden.
    EXPECT_TRUE(stored(kv::reviewState)->startsWith(QStringLiteral("later:")));
}

// Segment 1 is dark and segment 2 is system. The provider is read straight after each click
// without waiting, since the switch must be immediate; the stored value may follow later.
TEST_F(SettingsScreenTest, TheThemeChoiceSwitchesAtOnceAndIsKept) {
    // The container is replaced by one whose theme notifier works on the test's database. The old
    // one is disposed of first, and whatever followed it has to be pointed at the new one before a
    // screen is placed.
    container->dispose();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
        themeModeProvider.overrideWith(
            [this](Ref&) { return std::make_unique<ThemeModeNotifier>(db.get()); })});
    followContainer(container.get());
    membership();
    auto* screen = section("apariencia");
    auto* choice = named<SegmentedChoice>(screen, "themeChoice");
    ASSERT_NE(choice, nullptr);
    choice->segment(1)->click();
    EXPECT_EQ(container->read(themeModeProvider), ThemeMode::Dark);
    ASSERT_TRUE(until(
        [&] { return stored(SettingKey<QString>(QStringLiteral("theme_mode"))) == QStringLiteral("dark"); }));
    // Looked up again in case the change of theme has rebuilt the section and replaced the
    // control.
    choice = named<SegmentedChoice>(screen, "themeChoice");
    choice->segment(2)->click();
    EXPECT_EQ(container->read(themeModeProvider), ThemeMode::System);
    EXPECT_EQ(named<SegmentedChoice>(screen, "themeChoice")->selected(), 2);
}

// The links go to a recorder in place of the system, so the test can read them and nothing is
// opened.
TEST_F(SettingsScreenTest, TheSupportLinksOpenOnTheDesktop) {
    auto targets = std::make_shared<RecordingShareTargets>();
    container->dispose();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
        textShareTargetsProvider.overrideWithValue(std::shared_ptr<TextShareTargets>(targets))});
    followContainer(container.get());
    membership();
    auto* support = section("soporte");
    for (const char* row : {"supportMailRow", "supportWhatsAppRow", "instagramRow", "facebookRow"})
        click(named<SettingsRow>(support, row));
    // One link for each click, in the order of the clicks, which is why the mail is at index 0 and
    // the web links are at 1 to 3.
    ASSERT_EQ(targets->links.size(), 4);
    const QUrl mail = targets->links[0];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("soporte@verallo.app"));
    // Decoded in full, so the check does not depend on how spaces and parentheses are escaped in
    // the link.
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Soporte Verallo 0.26.0 (20261208)"));
    // For the web links only the scheme is checked, so their targets can change without breaking
    // this test.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(targets->links[i].scheme(), QStringLiteral("https"))
            << targets->links[i].toString().toStdString();
}

} // namespace
} // namespace verallo::test
