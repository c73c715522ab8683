/*
 * Shows the members as rows with an access switch, under an introduction and the switch for
 * receiving goods, with a floating button that invites a seller. The constructor builds the fixed
 * widgets once; from then on each changed() of the flow runs refresh(), which picks skeleton,
 * error or list and has rebuildRows() bring the rows up to date. Clicks start the coroutines
 * invite, switchMember and rename, which wait for a dialog or the flow. Each takes an alive watch
 * before waiting, because the screen may be closed meanwhile.
 */
#include "features/team/ui/users_screen.h"

#include "app/messages/message_bar.h"
#include "app/messages/text_prompt.h"
#include "app/state/intro_store.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/screen_intro.h"
#include "app/ui/skeleton.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/team/ui/invite_seller.h"
#include "features/team/ui/permission_switch_flow.h"
#include "features/team/ui/sellers_receive_switch.h"
#include "features/team/ui/users_flow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kSide = 16;
// Room under the last row, so that the floating button never covers it.
constexpr int kRoomForInvite = 88;
constexpr VrIcon kPersonAdd{0xE096};
constexpr VrIcon kOffline{0xE02A};

// The caller makes the toggle, connects it and keeps a pointer to it; adding it to the layout
// gives it to the row, so it is deleted with the row.
QWidget* memberRow(const UsersFlow::Line& line, QCheckBox* toggle, std::function<void()> onTap) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 16, 2);
    layout->setSpacing(8);
    auto* tap = new FoldHeader(12, std::move(onTap));
    // Must match the name rebuildRows searches for, or its setEnabled would reach no row.
    tap->setObjectName(QStringLiteral("rename"));
    // The two texts are separate blocks, so the label joins them into one: "Vendedor sin nombre,
    // Vendedor".
    tap->setAccessibleLabel(line.title + QStringLiteral(", ") + line.subtitle);
    auto* texts = new QVBoxLayout(tap);
    texts->setContentsMargins(12, 10, 12, 10);
    texts->setSpacing(2);
    const AppTextTheme text = appTextTheme();
    texts->addWidget(new TextBlock(line.title, withWeight(text.bodyLarge, 600), 1));
    texts->addWidget(new TextBlock(line.subtitle, withSecondaryColor(text.bodySmall), 1));
    layout->addWidget(tap, 1);
    toggle->setProperty("switch", true);
    toggle->setAccessibleName(QStringLiteral("Acceso de ") + line.title);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// The scrolling column has no side margins of its own, so a block without them is wrapped here.
QWidget* inset(QWidget* child, int bottom = 12) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(kSide, 0, kSide, bottom);
    layout->addWidget(child);
    return box;
}

} // namespace

// The two reload lambdas use m_flow, which is set after the base class is built, so they must not
// be called while HubPage is being constructed.
UsersScreen::UsersScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Usuarios e invitaciones"),
               .buttons = {refreshBarButton([this] { m_flow->reload(); }, 44)},
               .onRefresh = [this] { m_flow->reload(); }},
              parent),
      m_flow(new UsersFlow(container, this)) {
    setObjectName(QStringLiteral("usersScreen"));
    // The one button given to the base above; it is kept because rebuildRows puts it first in the
    // Tab order.
    m_refresh = barButton(0);
    QVBoxLayout* column = scrollingColumn(kColumnWidth, QMargins(0, kSide, 0, kRoomForInvite));
    m_skeleton = new SkeletonList(5, QMargins(kSide, 0, kSide, 0));
    column->addWidget(m_skeleton);
    m_error = new EmptyState(kOffline, QString());
    m_error->setObjectName(QStringLiteral("usersError"));
    m_error->setFixedHeight(300);
    column->addWidget(m_error);

    m_list = new QWidget;
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    m_intro =
        new ScreenIntro(QStringLiteral("usuarios"), kPersonAdd, QStringLiteral("Usuarios e invitaciones"),
                        QStringLiteral("Aquí invitas a tus vendedores con un código QR. Con el interruptor "
                                       "puedes pausar a quien ya no trabaje contigo."),
                        QStringLiteral("invitar"));
    bindScreenIntro(m_intro, container);
    list->addWidget(inset(m_intro));
    m_receive = new SellersReceiveSwitch(container);
    auto* receiveCard = new KeyCard(m_receive, {}, QMargins(0, 4, 0, 4), QMargins(kSide, 0, kSide, 12));
    list->addWidget(receiveCard);
    // The card goes with the switch: a seller sees neither.
    const auto followSwitch = [receiveCard, flow = m_receive->flow()] {
        receiveCard->setVisible(flow->isShown());
    };
    connect(m_receive->flow(), &PermissionSwitchFlow::changed, receiveCard, followSwitch);
    // Sets the first visibility by hand, since the connection reports just the changes that come
    // later.
    followSwitch();
    auto* rowsBody = new QWidget;
    m_rowsLayout = new QVBoxLayout(rowsBody);
    m_rowsLayout->setContentsMargins(0, 4, 0, 4);
    m_rowsLayout->setSpacing(0);
    m_rowsCard = new KeyCard(rowsBody, {}, QMargins(0, 0, 0, 0), QMargins(kSide, 0, kSide, 12));
    m_rowsCard->setObjectName(QStringLiteral("members"));
    list->addWidget(m_rowsCard);
    column->addWidget(m_list);
    column->addStretch(1);

    // A child of the screen and not of the column, so it stays in place while the rows scroll. No
    // layout holds it: placeInvite sets its geometry.
    m_invite = new KeyButton(
        {.label = QStringLiteral("Invitar vendedor"),
         .onPressed = [this] { fireAndForget(invite(), lcApp(), QStringLiteral("inviting a seller")); },
         .icon = kPersonAdd},
        this);
    m_invite->setObjectName(QStringLiteral("invite"));
    m_invite->raise();

    connect(m_flow, &UsersFlow::changed, this, [this] { refresh(); });
    refresh();
}

void UsersScreen::refresh() {
    const UsersFlow::Content content = m_flow->content();
    m_skeleton->setVisible(content == UsersFlow::Content::Loading);
    m_error->setVisible(content == UsersFlow::Content::Error);
    m_list->setVisible(content == UsersFlow::Content::List);
    if (content == UsersFlow::Content::Error)
        m_error->setMessage(m_flow->errorText());
    // Runs in the loading and error states too, because it also sets the invite button's
    // visibility and the Tab order.
    rebuildRows();
    m_invite->setLoading(m_inviting);
}

// Works in two steps: the row widgets are made again when their keys differ from those shown, then
// the switches, the tap areas and the Tab order are set on every call.
void UsersScreen::rebuildRows() {
    const QList<UsersFlow::Line> lines = m_flow->lines();
    QList<QString> keys;
    // The key holds the user id and the two texts a row draws. Active, own and busy are not in it,
    // since they are set below on the existing switches; a change of access thus keeps the row and
    // its focus.
    for (const UsersFlow::Line& line : lines)
        keys << line.userId + u'\n' + line.title + u'\n' + line.subtitle;
    if (m_shownRows != keys) {
        m_shownRows = keys;
        // A rebuild can run inside a row's own click, as setActive emits changed() before its
        // first wait, so deleting the row at once could destroy the widget that is still sending
        // the signal.
        for (QWidget* row : m_rows)
            row->deleteLater();
        m_rows.clear();
        m_switches.clear();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            auto* toggle = new QCheckBox;
            toggle->setObjectName(QStringLiteral("active"));
            const QString userId = lines[i].userId;
            // Listens to clicked, which setChecked does not emit, so putting the switch back does
            // not start a second change. For a paused member, a click arrives with true, the box
            // returns to false and true is what gets sent.
            connect(toggle, &QCheckBox::clicked, this, [this, toggle, userId](bool active) {
                // The switch moves once the list read again says so.
                toggle->setChecked(!active);
                fireAndForget(switchMember(userId, active), lcApp(), QStringLiteral("switching a member"));
            });
            // The index stays in step with lines() because the keys are compared in order: another
            // member or another order makes the rows again with new indexes.
            QWidget* row = memberRow(lines[i], toggle, [this, i] {
                fireAndForget(rename(int(i)), lcApp(), QStringLiteral("renaming a member"));
            });
            m_rowsLayout->addWidget(row);
            m_rows << row;
            m_switches << toggle;
        }
        m_rowsCard->setVisible(!lines.isEmpty());
    }
    const bool admin = m_flow->isAdmin();
    for (qsizetype i = 0; i < lines.size() && i < m_switches.size(); ++i) {
        m_switches[i]->setVisible(admin);
        m_switches[i]->setChecked(lines[i].active);
        m_switches[i]->setEnabled(!lines[i].own && !lines[i].busy);
    }
    // For anyone but an administrator the row stays visible and its tap area is disabled.
    for (QWidget* row : m_rows)
        if (QWidget* tap = row->findChild<QWidget*>(QStringLiteral("rename")))
            tap->setEnabled(admin);
    m_invite->setVisible(admin);
    // Rows made again would otherwise be visited after the invite button, as they are created
    // later; the whole chain is therefore given in the order drawn.
    QList<QWidget*> order{m_refresh, m_intro, m_receive};
    for (QWidget* row : m_rows)
        order << row;
    order << m_invite;
    chainTabs(order);
}

void UsersScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeInvite();
}

// Keeps the button 24 pixels from the right and bottom edges: on a page of 400 by 800, a button of
// 200 by 48 goes to x 176, y 728.
void UsersScreen::placeInvite() {
    const QSize size = m_invite->sizeHint();
    m_invite->setGeometry(width() - size.width() - 24, height() - size.height() - 24, size.width(),
                          size.height());
    m_invite->raise();
}

QCoro::Task<> UsersScreen::invite() {
    if (m_inviting)
        co_return;
    const AliveToken::Watch alive = m_alive.watch();
    // The flag, not the button, holds the state: refresh() sets the loading look from it, so a
    // change of the members meanwhile does not end it early.
    m_inviting = true;
    m_invite->setLoading(true);
    co_await inviteSeller(this, m_flow->container());
    // Once the screen is gone neither the flag nor the button exists, so nothing below may run.
    if (alive.expired())
        co_return;
    m_inviting = false;
    m_invite->setLoading(false);
}

QCoro::Task<> UsersScreen::switchMember(QString userId, bool active) {
    const AliveToken::Watch alive = m_alive.watch();
    const std::optional<QString> failure = co_await m_flow->setActive(std::move(userId), active);
    // Success shows no message, as the switch moves when the list is read again.
    if (!alive.expired() && failure)
        showMessage(this, *failure, true);
}

// Gives nullptr for an index outside the current lines or a user who is not an administrator, so
// callers must check it. The field starts with the bare name, and its length limit is the one the
// flow cuts at.
SoftDialog* UsersScreen::openRename(int index) {
    const QList<UsersFlow::Line> lines = m_flow->lines();
    if (index < 0 || index >= lines.size() || !m_flow->isAdmin())
        return nullptr;
    return openTextPrompt(this, TextPromptSpec{.title = QStringLiteral("Nombre del vendedor"),
                                               .acceptLabel = QStringLiteral("Guardar"),
                                               .fieldName = QStringLiteral("name"),
                                               .acceptName = QStringLiteral("save"),
                                               .label = QStringLiteral("Nombre"),
                                               .text = lines[index].name,
                                               .maxLength = UsersFlow::kNameLimit});
}

QCoro::Task<> UsersScreen::rename(int index) {
    const AliveToken::Watch alive = m_alive.watch();
    // Read with no wait before openRename reads them again, so the index means the same member in
    // both. The user id is then copied before the wait, since the list may change while the dialog
    // is open.
    const QList<UsersFlow::Line> lines = m_flow->lines();
    SoftDialog* dialog = openRename(index);
    if (!dialog)
        co_return;
    const QString userId = lines[index].userId;
    const QVariant typed = co_await dialog->result();
    // A result that is not a string counts as giving up. An empty string passes, and the flow's
    // rename then does nothing with it.
    if (alive.expired() || typed.typeId() != QMetaType::QString)
        co_return;
    const std::optional<QString> failure = co_await m_flow->rename(userId, typed.toString());
    if (!alive.expired() && failure)
        showMessage(this, *failure, true);
}

} // namespace verallo
