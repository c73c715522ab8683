/*
 * Shows the unsent operations in up to two sections, with a menu of actions on the rows that have
 * some. A change in the watched providers or in the flow's syncing flag leads to refresh, which
 * takes a new snapshot of the rows and rebuilds the list when it differs from the one built.
 * Actions go the other way: a menu entry calls choose, which starts a coroutine on the flow and
 * does not edit the list itself. Coroutines that use the screen after a wait check m_alive first.
 */
#include "features/data_status/ui/sync_screen.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_menu.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/data_status/data/sync_screen_flow.h"
#include "features/data_status/ui/sync_status_tile.h"
#include "features/products/data/products_providers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kSync{0xE627};
constexpr VrIcon kMore{0xE5D4};
constexpr VrIcon kIntro{0xE2C3};

// Ties a row's widget to its operation: the menu button finds the id through its parent, and
// openMenu finds the widget through the id.
const char* const kOpIdProperty = "outboxOpId";

// One operation: its kind and state over its time, attempts and error, and the button of its menu.
QWidget* rowView(const OutboxRow& row, const std::function<void(QWidget* anchor)>& onMenu) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("outboxRow"));
    box->setProperty(kOpIdProperty, row.op.id);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(16, 10, 4, 10);
    line->setSpacing(8);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextBlock(row.title, appTextTheme().bodyMedium));
    words->addWidget(new TextBlock(row.subtitle, withSecondaryColor(appTextTheme().bodySmall)));
    line->addLayout(words, 1);
    auto* menu = new IconButton(kMore, 22, QStringLiteral("Opciones"));
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setFixedSize(44, 44);
    // The lambda holds its own copy of onMenu, because the caller's function object is gone by the
    // time of a click. With the button as context, the connection ends with it.
    QObject::connect(menu, &QToolButton::clicked, menu, [menu, onMenu] { onMenu(menu); });
    line->addWidget(menu, 0, Qt::AlignVCenter);
    // Nothing to offer: the place stays, so rows keep one width.
    menu->setVisible(!row.actions.isEmpty());
    QSizePolicy keep = menu->sizePolicy();
    // A layout gives a hidden widget no room unless its size policy asks for it.
    keep.setRetainSizeWhenHidden(true);
    menu->setSizePolicy(keep);
    return box;
}

} // namespace

// The base is built first, with its bar button, so barButton(0) can fetch it for m_syncNow. The
// button's lambda uses members that are not set yet at that point, which holds because it runs on
// a click.
SyncScreen::SyncScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Sincronización"),
               .buttons = {{kSync, QStringLiteral("Sincronizar ahora"), QStringLiteral("syncNow"),
                            [this] {
                                fireAndForget(syncNow(), lcSync(),
                                              QStringLiteral("syncing from the outbox screen"));
                            }}}},
              parent),
      m_watch(container, this, [this] { refresh(); }), m_flow(new SyncScreenFlow(container, this)),
      m_syncNow(barButton(0)) {
    setObjectName(QStringLiteral("syncScreen"));

    QVBoxLayout* layout = scrollingColumn(kColumnWidth, QMargins(16, 16, 16, 16));
    auto* intro = new ScreenIntro(
        QStringLiteral("sincronizacion"), kIntro, QStringLiteral("Ventas guardadas en el teléfono"),
        QStringLiteral("Cuando no hay internet, la app guarda tus ventas y las envía sola cuando vuelve la "
                       "conexión. Aquí ves las que aún no se han enviado."),
        QStringLiteral("sin-internet"));
    addIntro(layout, intro, QMargins(0, 0, 0, 8));

    m_listHolder = new QVBoxLayout;
    m_listHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_listHolder);
    layout->addStretch(1);

    // The syncing flag is not a provider, so its changes are brought by hand into the same
    // refresh.
    connect(m_flow, &SyncScreenFlow::changed, this, [this] { m_watch.scheduleUpdate(); });
    // Comes last because it fills m_listHolder. It also sets up the watches, without which no
    // later change would reach the screen.
    refresh();
}

SyncScreen::~SyncScreen() {
    m_alive.end();
}

bool SyncScreen::showsEmptyState() const {
    return m_empty != nullptr;
}

void SyncScreen::refresh() {
    // The values are not used here: both watches exist so that a change calls refresh again, while
    // the flow reads the current state itself.
    m_watch.watch(membershipProvider);
    m_watch.watch(unsyncedOpsProvider);
    m_syncNow->setEnabled(m_flow->canSyncNow() && !m_flow->isSyncing());
    m_shown = m_flow->rows();
    // m_built is empty before the first refresh, so even an empty outbox differs from it and gets
    // its empty state. Rows compare by id, texts and actions: going from 2 to 3 attempts changes
    // the subtitle and rebuilds, while equal rows keep their widgets.
    if (m_built != m_shown)
        rebuildList();
}

void SyncScreen::rebuildList() {
    m_built = m_shown;
    if (m_list) {
        m_listHolder->removeWidget(m_list);
        // Deletion waits for the event loop, so a rebuild that starts inside a signal of one of
        // these widgets does not destroy its sender.
        m_list->deleteLater();
    }
    // It belonged to the old list and would dangle; showsEmptyState also relies on it being null
    // unless the branch below sets it.
    m_empty = nullptr;
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("outboxList"));
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const auto onMenu = [this](QWidget* anchor) {
        // Adding the button to the row's layout made the row box its parent, and that box carries
        // the id.
        openMenu(anchor->parentWidget()->property(kOpIdProperty).toString());
    };
    const auto views = [&](const QList<OutboxRow>& rows) {
        QList<QWidget*> widgets;
        for (const OutboxRow& row : rows)
            widgets << rowView(row, onMenu);
        return widgets;
    };
    // Rows the user took back count as settled, so the empty state can stand above the section of
    // set-apart rows. With nothing waiting and one refused row, that section shows alone.
    if (m_shown.allSent()) {
        m_empty = new EmptyState(SyncStatusTile::kSavedIcon,
                                 QStringLiteral("Todo enviado.\nNo tienes ventas esperando. Si vendes sin "
                                                "internet, aparecerán aquí hasta que se envíen."));
        column->addWidget(m_empty);
    } else if (!m_shown.waiting.isEmpty()) {
        column->addWidget(new GroupedSection(views(m_shown.waiting), false));
    }
    if (!m_shown.setApart.isEmpty()) {
        auto* apart = new GroupedSection(
            views(m_shown.setApart), false, QStringLiteral("No se enviarán"),
            QStringLiteral(
                "Descartadas o rechazadas por el servidor. Reintenta una para enviarla otra vez."));
        apart->setObjectName(QStringLiteral("setApart"));
        column->addWidget(apart);
    }
    m_listHolder->addWidget(m_list);
}

// The id is looked up twice: among the widgets for the place, and in m_shown for the actions. The
// row is copied, so the entries do not depend on m_shown, which a refresh can replace while the
// menu is open.
VrMenu* SyncScreen::openMenu(const QString& opId) {
    if (!m_list)
        return nullptr;
    QWidget* rowWidget = nullptr;
    // Searching under m_list leaves out the rows of an earlier list that still waits for its
    // deletion.
    for (QWidget* candidate : m_list->findChildren<QWidget*>(QStringLiteral("outboxRow")))
        if (candidate->property(kOpIdProperty).toString() == opId)
            rowWidget = candidate;
    std::optional<OutboxRow> row;
    for (const QList<OutboxRow>* list : {&m_shown.waiting, &m_shown.setApart})
        for (const OutboxRow& candidate : *list)
            if (candidate.op.id == opId)
                row = candidate;
    if (!rowWidget || !row || row->actions.isEmpty())
        return nullptr;
    auto* menu = new VrMenu(window());
    // The menu deletes itself when it closes, so the returned pointer must not be kept beyond
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const OutboxAction action : row->actions) {
        // The menu is built on the window, not on this screen, so it can outlive the screen; the
        // guarded pointer then turns a choice into nothing.
        const auto chosen = [self = QPointer<SyncScreen>(this), op = row->op, action] {
            if (self)
                self->choose(op, action);
        };
        if (action == OutboxAction::Discard)
            menu->addDangerEntry(outboxActionLabel(action), chosen);
        else
            menu->addEntry(outboxActionLabel(action), chosen);
    }
    auto* anchor = rowWidget->findChild<QWidget*>(QStringLiteral("rowMenu"));
    // Lines up the right edges, just below the button: for a button 44 wide and a menu 200 wide, x
    // is 44 - 200 = -156 from the button's left edge.
    menu->popup(
        anchor ? anchor->mapToGlobal(QPoint(anchor->width() - menu->sizeHint().width(), anchor->height()))
               : QCursor::pos());
    return menu;
}

// A discard asks first; the other actions start at once. The operation is passed by value because
// the menu that held it can be deleted while the coroutine waits.
void SyncScreen::choose(OutboxOp op, OutboxAction action) {
    if (action == OutboxAction::Discard)
        fireAndForget(confirmDiscard(std::move(op)), lcSync(), QStringLiteral("discarding an outbox row"));
    else
        fireAndForget(run(std::move(op), action), lcSync(), QStringLiteral("an outbox row action"));
}

QCoro::Task<> SyncScreen::run(OutboxOp op, OutboxAction action) {
    co_await m_flow->act(std::move(op), action);
}

QCoro::Task<> SyncScreen::confirmDiscard(OutboxOp op) {
    const auto alive = m_alive.watch();
    const bool confirmed = co_await confirm(
        this, ConfirmSpec{QStringLiteral("¿Descartar esta venta?"),
                          QStringLiteral("No llegó al servidor. Si la descartas se pierde y no se puede "
                                         "recuperar."),
                          QStringLiteral("Cancelar"), QStringLiteral("Descartar"), true});
    // The dialog can also end because the screen is being deleted, so the token is tested before
    // m_flow is used.
    if (alive.expired() || !confirmed)
        co_return;
    const int discarded = co_await m_flow->discard(op.id);
    // Sent again since the menu opened (a pass, "Reintentar"): it may be on the server already.
    if (!alive.expired() && discarded == 0)
        showMessage(this,
                    QStringLiteral("Ya no se puede descartar: se envió al servidor o se está enviando."));
}

// An error from the flow leaves through this coroutine without a message on the screen; an empty
// text, given when there is no membership, shows nothing either.
QCoro::Task<> SyncScreen::syncNow() {
    const auto alive = m_alive.watch();
    const QString message = co_await m_flow->syncNow();
    if (!alive.expired() && !message.isEmpty())
        showMessage(this, message);
}

} // namespace verallo
