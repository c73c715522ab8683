/*
 * Shows what is new as a page that starts with a loader and swaps it once a stored record has been
 * read. The constructor starts load(), which settles the list of versions in m_versions and calls
 * rebuild(); from then on the provider watcher reaches rebuild() through refresh() whenever
 * something it watches changes. rebuild() owns the switch of m_content between loader, empty state
 * and scrolling list, and the accessors read from whatever stands there now. The version list is
 * fixed after loading, so later rebuilds can differ only by the user's role.
 */
#include "features/help/ui/whats_new_screen.h"

#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/router/way_back.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/focus_stops.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/help/data/whats_new.h"
#include "features/help/ui/guidance_place.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kNews{0xE051};

// One feature: the icon beside the title, the body, where to find it, and "Llévame" at the right.
QWidget* itemCard(const WhatsNewItem& item, const std::function<void()>& takeMe, QPushButton*& button) {
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    // An item may come without a tint function; the icon then gets no colour. The function is
    // called here, so the colour is the one in force when the card is built.
    head->addWidget(
        new TileIcon(item.icon, item.tint ? std::optional<ThemeColor>(item.tint()) : std::nullopt), 0,
        Qt::AlignVCenter);
    auto* title = new TextBlock(item.title, withWeight(text.bodyLarge, 600));
    title->setObjectName(QStringLiteral("itemTitle"));
    head->addWidget(title, 1);
    column->addLayout(head);
    column->addWidget(new TextBlock(item.body, text.bodyMedium));
    auto* foot = new QHBoxLayout;
    foot->setSpacing(8);
    auto* where = new TextBlock(QString::fromUtf8("Dónde: ") + item.where,
                                withSecondaryColor(withWeight(text.bodySmall, 600)));
    where->setObjectName(QStringLiteral("itemWhere"));
    foot->addWidget(where, 1);
    button = new QPushButton(QString::fromUtf8("Llévame"));
    button->setObjectName(QStringLiteral("takeMe"));
    button->setProperty("variant", QStringLiteral("text"));
    button->setAccessibleName(QString::fromUtf8("Llévame: ") + item.title);
    // The button is also the context object, so the connection ends with the button when a rebuild
    // deletes the card.
    QObject::connect(button, &QPushButton::clicked, button, takeMe);
    foot->addWidget(button, 0, Qt::AlignVCenter);
    column->addLayout(foot);
    auto* card = new KeyCard(content, nullptr, QMargins(16, 14, 12, 8), QMargins());
    card->setObjectName(QStringLiteral("whatsNewItem"));
    return card;
}

} // namespace

WhatsNewScreen::WhatsNewScreen(ProviderContainer& container, bool pendingOnly, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Novedades"), .onBack = [this] { goBackFrom(this); }},
              parent),
      m_watch(container, this, [this] { refresh(); }), m_pendingOnly(pendingOnly) {
    setObjectName(QStringLiteral("whatsNewScreen"));
    auto* holder = new QWidget;
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    addBody(holder);
    m_content = new VeralloLoader(VeralloSize::Medium);
    m_holder->addWidget(m_content, 0, Qt::AlignCenter);
    // A QCoro task runs at once up to its first real wait, so load() may reach rebuild() before
    // this call returns. The holder and the loader must therefore be in place first.
    fireAndForget(load(), lcApp(), QStringLiteral("loading what is new"));
}

QCoro::Task<> WhatsNewScreen::load() {
    // Taken before the wait, because the page can be destroyed while the database answers. The
    // container is likewise held in a local pointer, so that the last step need not go through the
    // page.
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer* scope = &m_watch.container();
    const std::shared_ptr<AppDatabase> db = scope->read(databaseProvider);
    const QString key = whatsNewSeenKey(scope->read(currentUserIdProvider));
    std::optional<QString> seen;
    try {
        seen = co_await db->getValue(key);
    } catch (...) {
        // Without the record the list is the one of a user who has seen nothing yet: nothing new is hidden.
        qCWarning(lcDatabase).noquote()
            << "what's new record unreadable:" << errorLogText(std::current_exception());
    }
    // Must stay ahead of every use of a member after the wait; past this point m_versions and the
    // widgets are touched.
    if (alive.expired())
        co_return;
    // The record matters only for the pending list. The history is the same whatever the user has
    // seen.
    m_versions = m_pendingOnly ? pendingVersions(seen) : historyVersions();
    rebuild();
    // Recording comes after the list is settled and drawn, so marking the versions as seen cannot
    // empty the page being read. Nothing of the page is used after this wait, so it may close
    // meanwhile.
    if (m_pendingOnly)
        co_await markWhatsNewSeen(*scope);
}

QStringList WhatsNewScreen::shownLines() const {
    QStringList lines;
    if (!m_content)
        return lines;
    for (const QObject* child : m_content->findChildren<QObject*>()) {
        // rebuild() and itemCard() give these two names to TextBlock objects, and the static_cast
        // below relies on it. Giving either name to a widget of another type inside the content
        // would break the cast.
        if (child->objectName() == QLatin1String("versionHeading") ||
            child->objectName() == QLatin1String("itemTitle"))
            lines << static_cast<const TextBlock*>(child)->text();
    }
    return lines;
}

QList<QPushButton*> WhatsNewScreen::takeMeButtons() const {
    QList<QPushButton*> buttons;
    if (m_content)
        for (QPushButton* button : m_content->findChildren<QPushButton*>(QStringLiteral("takeMe")))
            buttons << button;
    return buttons;
}

void WhatsNewScreen::refresh() {
    // A provider can change before the record has been read. rebuild() dereferences m_versions, so
    // such a change is dropped here; load() calls rebuild() itself and reads the membership then.
    if (!m_versions)
        return;
    rebuild();
}

void WhatsNewScreen::rebuild() {
    // While the membership loads the user counts as a seller.
    const std::optional<Membership> shop =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    const bool admin = shop && shop->isAdmin();
    // Keeps the present widgets, and with them the scroll position, when the role is unchanged.
    // m_shownAdmin is empty before the first build and equals neither value, so that build goes
    // through. A seller whose membership finishes loading goes from false to false and nothing is
    // redrawn; an administrator goes from false to true and the list is built again with the extra
    // items.
    if (m_shownAdmin == admin && m_content && !qobject_cast<VeralloLoader*>(m_content.data()))
        return;
    m_shownAdmin = admin;
    if (m_content) {
        // deleteLater() leaves the old widget alive until control returns to the event loop. It is
        // taken out of the layout and hidden now so that it does not show beside its replacement.
        m_holder->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // Both are plain pointers into the content just discarded, and only one of the two branches
    // below sets each. Clearing them keeps emptyState() and doneButton() from returning a widget
    // about to be deleted.
    m_empty = nullptr;
    m_done = nullptr;
    if (m_versions->isEmpty()) {
        m_empty = new EmptyState(kNews, QString::fromUtf8("Estás al día. No hay nada nuevo."));
        m_empty->setObjectName(QStringLiteral("upToDate"));
        m_content = m_empty;
        m_holder->addWidget(m_empty);
        return;
    }
    const AppTextTheme text = appTextTheme();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);
    column->addWidget(new TextBlock(QStringLiteral("Esto es lo nuevo y dónde encontrarlo."),
                                    withSecondaryColor(text.bodyMedium)));
    for (const QString& version : *m_versions) {
        auto* heading = new TextBlock(QString::fromUtf8("Versión ") + version, text.titleMedium);
        heading->setObjectName(QStringLiteral("versionHeading"));
        column->addSpacing(8);
        column->addWidget(heading);
        for (const WhatsNewItem& item : whatsNewItems(version)) {
            if (item.adminOnly && !admin)
                continue;
            // The click comes long after this loop has ended, so the lambda holds its own copy of
            // the route instead of a reference to the item.
            const QString route = item.route;
            QPushButton* button = nullptr;
            column->addWidget(itemCard(
                item, [this, route] { takeMe(route); }, button));
        }
    }
    column->addSpacing(8);
    m_done = new KeyButton(
        {.label = QStringLiteral("Entendido"), .onPressed = [this] { goBackFrom(this); }, .expand = true});
    m_done->setObjectName(QStringLiteral("understood"));
    column->addWidget(m_done);
    // Takes up the spare height, so that a short list stays at the top.
    column->addStretch(1);
    QWidget* content = scrollingColumnOf(body, kColumnWidth);
    m_content = content;
    m_holder->addWidget(content, 1);
}

void WhatsNewScreen::takeMe(const QString& route) {
    ProviderContainer& container = m_watch.container();
    Router* router = container.read(routerProvider);
    if (!router)
        return;
    // Home first, so that the way back from the feature leads there.
    router->go(QStringLiteral("/inicio"));
    // go() has already shown home, so a feature that lives there needs no second step; opening it
    // as well would put a place above itself.
    if (route != QLatin1String("/inicio"))
        openGuidancePlace(container, route);
}

} // namespace verallo
