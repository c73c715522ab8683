/*
 * Offers the tasks that fit the user's role as a column of cards and explains the chosen one in a
 * sheet at the bottom. refresh() turns the membership into a list of tasks and one card for each;
 * a tap passes the card's index to openTask(), which hands the task to showTask(). The sheet then
 * lists the steps and leads to one or two places. Cards and tasks are matched by position alone,
 * so both must be replaced together.
 */
#include "features/help/ui/what_to_do_screen.h"

#include "app/theme/theme.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/sheet_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "core/providers.h"
#include "features/help/ui/guidance_place.h"
#include "features/help/ui/step_rows.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kSheetWidth = 520;
constexpr qreal kMostOfTheHeight = 0.85;
constexpr VrIcon kGoIcon{0xE061};

// A null tint function must not be called; it stands for a task without a tint.
std::optional<ThemeColor> tintOf(const WhatToDoTask& task) {
    return task.tint ? std::optional<ThemeColor>(task.tint()) : std::nullopt;
}

// Shared by the cards and the sheet, which differ only in the title's text style.
QWidget* headOf(const WhatToDoTask& task, bool large) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new TileIcon(task.icon, tintOf(task)), 0, Qt::AlignVCenter);
    auto* title = new TextBlock(task.title, large ? appTextTheme().titleLarge
                                                  : withWeight(appTextTheme().bodyLarge, 600));
    title->setObjectName(QStringLiteral("taskTitle"));
    row->addWidget(title, 1, Qt::AlignVCenter);
    return box;
}

} // namespace

WhatToDoSheet::WhatToDoSheet(SoftDialog& dialog, ProviderContainer& container, const WhatToDoTask& task,
                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("whatToDoSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(headOf(task, true));
    const QStringList steps = taskSteps(task);
    // A task may have no steps; then the button follows the title directly.
    if (!steps.isEmpty())
        column->addWidget(new StepRows(steps, 26));

    ProviderContainer* scope = &container;
    QPointer<SoftDialog> guarded(&dialog);
    // Makes the handler for either button. Each handler keeps its own copy of the route, as `task`
    // is only borrowed during construction, and checks the dialog when pressed: if it is gone or
    // already closing, nothing happens, so a double click navigates once. The sheet is popped
    // before the place opens, so the pop cannot hit the new page.
    const auto go = [guarded, scope](const QString& route) {
        return [guarded, scope, route] {
            if (!guarded || guarded->isClosing())
                return;
            guarded->pop();
            openGuidancePlace(*scope, route);
        };
    };
    m_do = new KeyButton({.label = QStringLiteral("Hacerlo ahora"),
                          .onPressed = go(task.route),
                          .icon = kGoIcon,
                          .expand = true});
    m_do->setObjectName(QStringLiteral("doTask"));
    m_do->setFixedHeight(52);
    column->addWidget(m_do);
    // Only a task with a second route gets this button; for the others m_second is not set here.
    if (task.secondRoute) {
        m_second = new QPushButton(secondButtonLabel(task));
        m_second->setObjectName(QStringLiteral("secondPlace"));
        m_second->setProperty("variant", QStringLiteral("outlined"));
        m_second->setFixedHeight(48);
        connect(m_second, &QPushButton::clicked, this, go(*task.secondRoute));
        column->addWidget(m_second);
    }
}

// Gives null without a context. The builder takes the task by value, so the caller's may change or
// disappear while the sheet is open, as happens when a role change makes refresh() replace
// m_tasks.
SoftDialog* showTask(QWidget* context, ProviderContainer& container, const WhatToDoTask& task) {
    if (!context)
        return nullptr;
    ProviderContainer* scope = &container;
    SoftDialog* dialog = openSoftDialog(context, [scope, task](SoftDialog& opened) -> QWidget* {
        return sheetCard(
            [&](QVBoxLayout* column) { column->addWidget(new WhatToDoSheet(opened, *scope, task)); },
            kSheetWidth, nullptr, kMostOfTheHeight);
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    return dialog;
}

WhatToDoScreen::WhatToDoScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QString::fromUtf8("¿Qué quieres hacer?")}, parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("whatToDoScreen"));
    QVBoxLayout* layout = scrollingColumn(kColumnWidth, QMargins(16, 8, 16, 24));
    layout->setSpacing(12);
    auto* lead = new TextBlock(QStringLiteral("Toca lo que necesitas y te digo cómo, paso a paso."),
                               withSecondaryColor(appTextTheme().bodyMedium));
    lead->setObjectName(QStringLiteral("whatToDoLead"));
    layout->addWidget(lead);
    m_list = new QVBoxLayout;
    m_list->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_list);
    layout->addStretch(1);
    // Comes last because refresh() puts the cards into m_list, which has to be in place by then.
    refresh();
}

SoftDialog* WhatToDoScreen::openTask(int index) {
    // An index outside the list, such as -1 or the number of tasks, opens nothing and gives null.
    if (index < 0 || index >= int(m_tasks.size()))
        return nullptr;
    return showTask(this, m_watch.container(), m_tasks[index]);
}

// A membership that is still loading and one that does not exist both count as not admin, so the
// tasks for admins appear only once the role is known.
void WhatToDoScreen::refresh() {
    const std::optional<Membership> shop =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    const bool admin = shop && shop->isAdmin();
    // A membership change that leaves the role as it was keeps the cards, so they are not made and
    // faded in again for nothing. On the first call m_rows is null and the cards are built.
    if (m_rows && m_shownAdmin == admin)
        return;
    m_shownAdmin = admin;
    if (m_rows) {
        m_list->removeWidget(m_rows);
        // Hidden right away, the old cards cannot be tapped while they wait for deletion; their
        // indices would point into the new list of tasks.
        m_rows->hide();
        m_rows->deleteLater();
    }
    // The pointers belong to the old rows and must go before those are deleted.
    m_cards.clear();
    m_tasks = shownTasks(admin);
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (int i = 0; i < int(m_tasks.size()); ++i) {
        const WhatToDoTask& task = m_tasks[i];
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(headOf(task, false), 1);
        auto* chevron = new Chevron(20);
        chevron->setTurns(-0.25);
        line->addWidget(chevron, 0, Qt::AlignVCenter);
        // The handler keeps the index and not the task, which works because m_tasks changes only
        // here, along with the cards. The title is passed as well, since the content is a plain
        // widget.
        auto* card = new KeyCard(
            content, [this, i] { openTask(i); }, QMargins(16, 14, 12, 14), QMargins(), task.title);
        card->setObjectName(QStringLiteral("taskCard"));
        m_cards << card;
        column->addWidget(new FadeSlideIn(card, i));
    }
    m_rows = rows;
    m_list->addWidget(rows);
}

} // namespace verallo
