/*
 * Draws the platform panel: the first tab shows the summary and each of the other four shows one
 * list. Each view owns a flow that reads and sends, and redraws from the flow's state when it
 * emits changed(). Control runs from a press, Enter or a refresh into a flow's coroutine, which is
 * started without waiting for it, and comes back through signals; these are therefore connected
 * before the first read. A list starts reading when it is built, the summary when it is shown.
 */
#include "features/platform_admin/ui/admin_screen.h"

#include "app/messages/message_bar.h"
#include "app/router/open_location.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/lazy_tabs.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/search_field.h"
#include "app/ui/settings_row.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/platform_admin/ui/admin_flows.h"
#include "features/platform_admin/ui/note_dialog.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcPanel, "verallo.platform.panel")

constexpr VrIcon kErrorIcon{0xE02A};
constexpr VrIcon kNoReports{0xE079};
constexpr VrIcon kHide{0xE039};
constexpr VrIcon kUsage{0xE01D};
constexpr VrIcon kComments{0xE020};
constexpr int kColumnWidth = 760;

// The position decides what a tab shows: makeBody() turns the index into a view, so a label cannot
// be moved without changing that mapping.
const char* const kTabs[] = {"Resumen", "Denuncias", "Negocios", "Usuarios", "Actividad"};

TextStyle smallText() {
    return withSecondaryColor(appTextTheme().bodySmall);
}

// Without a default label the compiler can warn about a kind that is not handled. Audit leaves the
// switch for the last return, which also gives every path a value.
AdminListFlow::Load loadOf(AdminListView::Kind kind) {
    switch (kind) {
    case AdminListView::Kind::Reports:
        return AdminListFlow::reports();
    case AdminListView::Kind::Businesses:
        return AdminListFlow::businesses();
    case AdminListView::Kind::Users:
        return AdminListFlow::users();
    case AdminListView::Kind::Audit:
        break;
    }
    return AdminListFlow::audit();
}

// Must agree with the loads: these are the two kinds whose load passes the search text to the
// server.
bool searches(AdminListView::Kind kind) {
    return kind == AdminListView::Kind::Businesses || kind == AdminListView::Kind::Users;
}

// A figure of the summary: its label on the left, the value as the server sent it on the right.
QWidget* figureRow(const OverviewFigure& figure) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    const AppTextTheme text = appTextTheme();
    layout->addWidget(new TextBlock(figure.label, text.bodyLarge), 1);
    auto* value =
        new TextBlock(figure.value,
                      figure.alarming ? withColor(withWeight(text.bodyLarge, 600), AppColors::danger())
                                      : withWeight(text.bodyLarge, 600),
                      1, Qt::AlignRight);
    value->setObjectName(QStringLiteral("figure"));
    layout->addWidget(value);
    // Gives the row one name, so a screen reader can read label and value together: "Total" with
    // "3" becomes "Total: 3".
    row->setAccessibleName(figure.label + QStringLiteral(": ") + figure.value);
    return row;
}

} // namespace

// The flow is a child of the view and dies with it; a read still waiting then finds its liveness
// watch expired and writes nothing. Only a searchable kind gets a search field.
AdminListView::AdminListView(ProviderContainer& container, Kind kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_flow(new AdminListFlow(container, loadOf(kind), searches(kind), this)),
      m_parts(new QStackedWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_flow->isSearchable()) {
        // The callback is empty on purpose: typing reads nothing, and the text is submitted when
        // Enter is pressed.
        auto* search =
            new SearchField(QStringLiteral("Buscar"), QStringLiteral("Buscar"), 20, [](const QString&) {});
        m_search = search;
        connect(search, &QLineEdit::returnPressed, this, [this] {
            fireAndForget(m_flow->submitSearch(m_search->text()), lcPanel(), QStringLiteral("searching"));
        });
        auto* box = new QWidget;
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 12, 16, 4);
        boxLayout->addWidget(search);
        layout->addWidget(new VrColumn(box, kColumnWidth));
    }
    layout->addWidget(m_parts, 1);
    m_error = new EmptyState(kErrorIcon, QString());
    m_error->setObjectName(QStringLiteral("error"));
    m_loader = loaderPage();
    m_loader->setObjectName(QStringLiteral("loader"));
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(16, 12, 16, 24);
    m_list->setSpacing(m_kind == Kind::Reports ? 12 : 0);
    m_scroll = verticalScroll(content);
    m_scroll->setObjectName(QStringLiteral("list"));
    new PullToRefresh(m_scroll, [this] {
        fireAndForget(m_flow->reload(), lcPanel(), QStringLiteral("reading a platform list again"));
    });
    // The order fixes the page numbers: error 0, loader 1, list 2. refresh() selects the list by
    // its number 2, because the column around m_scroll is not kept in a member.
    for (QWidget* part : {m_error, m_loader, static_cast<QWidget*>(new VrColumn(m_scroll, kColumnWidth))})
        m_parts->addWidget(part);
    auto* again = new QShortcut(QKeySequence::Refresh, this);
    // The key works while the focus is inside this view, so the lists of other tabs do not reload
    // with it.
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, [this] {
        fireAndForget(m_flow->reload(), lcPanel(), QStringLiteral("reading a platform list again"));
    });
    connect(m_flow, &AdminListFlow::changed, this, [this] { refresh(); });
    connect(m_flow, &AdminListFlow::actionFailed, this,
            [this](const QString& text) { showMessage(this, text, true); });
    // With no rows and no error yet, this puts the loader on view before the first read starts.
    refresh();
    fireAndForget(m_flow->reload(), lcPanel(), QStringLiteral("reading a platform list"));
}

QWidget* AdminListView::shownPart() const {
    return m_parts->currentWidget();
}

QList<QWidget*> AdminListView::rowWidgets() const {
    return m_rows;
}

// Picks the page from the flow's state. An error comes first, so a failed reload hides rows that
// were on view; the flow and the layout keep them, and a later good answer with equal rows shows
// the same widgets again.
void AdminListView::refresh() {
    if (const std::optional<QString>& error = m_flow->error()) {
        static_cast<EmptyState*>(m_error)->setMessage(*error);
        m_parts->setCurrentWidget(m_error);
    } else if (!m_flow->rows()) {
        m_parts->setCurrentWidget(m_loader);
    } else {
        // changed() also comes when an action starts or ends. Comparing with the rows last drawn
        // avoids a rebuild then, which would replace the button just pressed. Before the first
        // drawing m_drawn holds nothing, which differs even from an empty list, so the empty text
        // gets built too.
        if (m_drawn != m_flow->rows())
            rebuild();
        m_parts->setCurrentIndex(2);
    }
    // Runs on every change, also when nothing was rebuilt, since this is how the buttons follow
    // the busy flag.
    for (QAbstractButton* button : m_buttons)
        button->setEnabled(!m_flow->isBusy());
}

void AdminListView::rebuild() {
    m_drawn = m_flow->rows();
    // Taking item 0 until none is left empties the layout, including spacings and stretches, which
    // have no widget. Widgets are deleted later, from the event loop, so that one whose handler is
    // still running is not destroyed under it.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Has to happen before the new rows are made, because actionButton() appends to m_buttons. Old
    // pointers left here would be used by refresh() after their buttons are deleted.
    m_buttons.clear();
    m_rows.clear();
    const std::vector<Json>& rows = *m_drawn;
    if (rows.empty()) {
        if (m_kind == Kind::Reports) {
            m_list->addSpacing(120);
            auto* none =
                new EmptyState(kNoReports, QStringLiteral("Todo tranquilo: no hay denuncias abiertas."));
            none->setObjectName(QStringLiteral("empty"));
            m_list->addWidget(none);
        } else {
            // An empty list says so, so nobody is left in front of a blank page.
            const QString said = m_kind == Kind::Audit ? QStringLiteral("Todavía no hay actividad.")
                                 : m_kind == Kind::Businesses
                                     ? QStringLiteral("No hay negocios que mostrar.")
                                     : QStringLiteral("No hay usuarios que mostrar.");
            auto* none =
                new TextBlock(said, withSecondaryColor(appTextTheme().bodyLarge), 0, Qt::AlignHCenter);
            none->setObjectName(QStringLiteral("empty"));
            auto* box = new QWidget;
            auto* boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(32, 32, 32, 32);
            boxLayout->addWidget(none);
            m_list->addWidget(box);
        }
        m_list->addStretch(1);
        return;
    }
    for (const Json& row : rows) {
        QWidget* widget = m_kind == Kind::Reports ? reportWidget(row) : lineWidget(row);
        m_rows << widget;
        m_list->addWidget(widget);
    }
    if (m_kind == Kind::Reports)
        m_list->addSpacing(24);
    // Takes up the spare height, so a short list stays at the top.
    m_list->addStretch(1);
    // Rows made after a search still follow the search field, top to bottom.
    QWidget* before = m_search;
    // Links each button to the one before it: a search field and buttons A and B give field to A,
    // then A to B. Without a search field the first button just starts the chain.
    for (QAbstractButton* button : m_buttons) {
        if (before)
            QWidget::setTabOrder(before, button);
        before = button;
    }
}

// Makes the button and enters it in m_buttons, through which refresh() enables it and rebuild()
// sets its tab order. A button made elsewhere would miss both.
QAbstractButton* AdminListView::actionButton(const AdminAction& action) {
    QAbstractButton* button;
    if (action.iconOnly) {
        button = new IconButton(kHide, 24, action.label);
        button->setFixedSize(48, 48);
    } else {
        auto* text = new QPushButton(action.label);
        text->setProperty("variant", QStringLiteral("text"));
        if (action.tone == AdminAction::Tone::Danger)
            text->setProperty("tone", QStringLiteral("danger"));
        button = text;
    }
    button->setObjectName(QStringLiteral("action:") + action.label);
    // The action is captured by value, because the row description it comes from is a local of the
    // calling method and is gone by the time of a press.
    connect(button, &QAbstractButton::clicked, this, [this, action] {
        if (m_flow->isBusy())
            return;
        fireAndForget(m_flow->run(action, [this](QString title,
                                                 bool required) { return askNote(this, title, required); }),
                      lcPanel(), QStringLiteral("a platform action"));
    });
    // The reload at the end of an action redraws while the flow is still busy, so new buttons
    // start disabled. The last changed() of run() then enables them.
    button->setEnabled(!m_flow->isBusy());
    m_buttons << button;
    return button;
}

QWidget* AdminListView::reportWidget(const Json& row) {
    const ReportCard report = reportCard(row);
    const AppTextTheme text = appTextTheme();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new TextBlock(report.title, text.titleMedium));
    column->addWidget(new TextBlock(report.place, smallText()));
    column->addWidget(new TextBlock(report.reason, text.bodyMedium));
    // The detail is optional; without one no text block is added, so the card shows no empty line.
    if (report.detail)
        column->addWidget(new TextBlock(*report.detail, text.bodyMedium));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (const AdminAction& action : report.actions)
        buttons->addWidget(actionButton(action));
    // Keeps the buttons together on the left instead of spreading them over the card.
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* card = new KeyCard(body, {}, QMargins(16, 14, 16, 8), QMargins());
    card->setObjectName(QStringLiteral("report"));
    return card;
}

// The last branch serves the activity list. Reports do not come here, since rebuild() sends them
// to reportWidget().
QWidget* AdminListView::lineWidget(const Json& json) {
    const AdminLine line = m_kind == Kind::Businesses ? businessLine(json)
                           : m_kind == Kind::Users    ? userLine(json)
                                                      : auditLine(json);
    const AppTextTheme text = appTextTheme();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 10, 0, 10);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextBlock(line.title, text.bodyLarge, 1));
    texts->addWidget(new TextBlock(line.subtitle, smallText()));
    // The texts take all the spare width, which keeps an action at the right edge whatever their
    // length.
    layout->addLayout(texts, 1);
    if (line.action)
        layout->addWidget(actionButton(*line.action), 0, Qt::AlignVCenter);
    return row;
}

// Builds the loader and error pages but reads nothing; the content page is made by refresh() once
// there is a summary.
AdminOverviewView::AdminOverviewView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_flow(new AdminOverviewFlow(container, this)),
      m_parts(new QStackedWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_parts);
    m_loader = loaderPage();
    m_loader->setObjectName(QStringLiteral("loader"));
    m_error = new EmptyState(kErrorIcon, QString());
    m_error->setObjectName(QStringLiteral("error"));
    m_parts->addWidget(m_loader);
    m_parts->addWidget(m_error);
    auto* again = new QShortcut(QKeySequence::Refresh, this);
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, [this] {
        fireAndForget(m_flow->reload(), lcPanel(), QStringLiteral("reading the summary again"));
    });
    connect(m_flow, &AdminOverviewFlow::changed, this, [this] { refresh(); });
    refresh();
}

QWidget* AdminOverviewView::shownPart() const {
    return m_parts->currentWidget();
}

// Runs at every show, so going back to the tab comes through here too. ensureLoaded() makes the
// repeated calls harmless and is what tries a failed first read again.
void AdminOverviewView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_flow->ensureLoaded();
}

// A summary comes before an error here, the reverse of AdminListView: figures once read stay on
// view when a later read fails. The error page needs a failure, no summary and no read under way,
// so a new attempt shows the loader instead.
void AdminOverviewView::refresh() {
    if (const std::optional<Json>& overview = m_flow->overview()) {
        // The content is made anew at each changed(), both when a reread starts and when it ends,
        // so pointers to its widgets must not be kept elsewhere. The old page leaves the stack at
        // once, as its deletion waits for the event loop.
        if (m_content) {
            m_parts->removeWidget(m_content);
            m_content->deleteLater();
        }
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(16, 16, 16, 24);
        column->setSpacing(20);
        for (const OverviewSection& section : overviewSections(*overview)) {
            QList<QWidget*> rows;
            for (const OverviewFigure& figure : section.figures)
                rows << figureRow(figure);
            column->addWidget(new GroupedSection(rows, false, section.header));
        }
        // The row callbacks hold the container and not this view, so the container must outlive
        // the rows.
        ProviderContainer* scope = &m_container;
        auto* usage =
            new SettingsRow(SettingsRowSpec(kUsage, QColor(AppColors::accent()),
                                            QString::fromUtf8("Estadísticas de uso"), {}, 0, true),
                            [scope] { openLocation(*scope, QStringLiteral("/admin/estadisticas")); });
        usage->setObjectName(QStringLiteral("usage"));
        auto* comments =
            new SettingsRow(SettingsRowSpec(kComments, QColor(AppColors::accent()),
                                            QStringLiteral("Comentarios"), {}, 0, true),
                            [scope] { openLocation(*scope, QStringLiteral("/admin/comentarios")); });
        comments->setObjectName(QStringLiteral("comments"));
        column->addWidget(new GroupedSection({usage, comments}, false, QStringLiteral("Uso y comentarios")));
        column->addWidget(
            new TextBlock(QStringLiteral("Este panel solo muestra datos de cuentas y negocios. No "
                                         "muestra ventas, clientes ni contraseñas."),
                          smallText()));
        column->addStretch(1);
        m_content = new VrColumn(verticalScroll(content), kColumnWidth);
        m_content->setObjectName(QStringLiteral("content"));
        m_parts->addWidget(m_content);
        m_parts->setCurrentWidget(m_content);
    } else if (const std::optional<QString>& error = m_flow->error(); error && !m_flow->isLoading()) {
        m_error->setMessage(*error);
        m_parts->setCurrentWidget(m_error);
    } else {
        m_parts->setCurrentWidget(m_loader);
    }
}

// m_tabs is initialised after the base class, so the lambda that sets it must not run during the
// base constructor. start() is therefore called from this body, when all members exist.
AdminScreen::AdminScreen(ProviderContainer& container, QWidget* parent)
    : PlatformAdminFrame(
          container, QStringLiteral("Panel de plataforma"), [this] { return makeBody(); }, parent) {
    setObjectName(QStringLiteral("adminScreen"));
    start();
}

// Null until makeBody() has run, so callers must allow for a panel without its tabs; tabView() has
// the same rule.
QTabBar* AdminScreen::tabs() const {
    return m_tabs ? m_tabs->tabBar() : nullptr;
}

QWidget* AdminScreen::tabView(int index) const {
    return m_tabs ? m_tabs->page(index) : nullptr;
}

QWidget* AdminScreen::makeBody() {
    QStringList labels;
    for (const char* label : kTabs)
        labels << QString::fromUtf8(label);
    m_tabs = new LazyTabs(labels, labels, QStringLiteral("Panel de plataforma"), [this](int index) {
        // Index 0 is the summary; the others subtract 1 to get the kind, so index 3 becomes
        // Kind(2). The values of Kind must follow the order of kTabs from its second label on.
        return index == 0 ? static_cast<QWidget*>(new AdminOverviewView(container()))
                          : new AdminListView(container(), AdminListView::Kind(index - 1));
    });
    m_tabs->showTab(0);
    return m_tabs;
}

} // namespace verallo
