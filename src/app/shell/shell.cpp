/*
 * Frames the branch pages with the main navigation and keeps it in step with the router. A choice
 * on either bar or by shortcut goes through selectItem() to the router, and the highlight and the
 * fade change only when the router reports the new branch back to onBranchChanged(). Resizes of
 * the body drive arrange(), which picks the wide or narrow form; that form also decides whether
 * the shell takes the focus and handles keys.
 */
#include "app/shell/shell.h"

#include "app/router/router.h"
#include "app/shell/nav_destinations.h"
#include "app/shell/shell_nav.h"
#include "app/shell/shortcuts_help.h"
#include "app/shell/tab_fade.h"
#include "app/shortcuts/app_shortcuts.h"
#include "app/theme/app_colors.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/verallo_intro.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Shared by all shells of the process, so a shell built later does not start the work again.
bool s_firstFrameWorkStarted = false;

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::separator());
    }
};

} // namespace

Shell::Shell(Router& router, QWidget* branches, ShellServices services, QWidget* parent)
    : QWidget(parent), m_router(router), m_services(std::move(services)) {
    const int branch = router.currentBranch();
    const int item = navIndexForBranch(branch);
    auto select = [this](int i) { selectItem(i); };

    m_body = new QWidget;
    // The body has no layout: its children get their places from arrange(), which runs on the
    // resize events this filter sees.
    m_body->installEventFilter(this);
    m_sideNav = new SideNav(
        select, [this] { showHelp(); }, m_body);
    m_sideNav->setSelectedItem(item);
    m_divider = new Divider(m_body);
    m_fade = new TabFade(branches, branch, m_body);
    m_bottomBar = appNavigationBar(m_body, select, item);

    m_overlay = new VeralloIntroOverlay(m_body, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_overlay);

    connect(&router, &Router::currentBranchChanged, this, &Shell::onBranchChanged);

    // The first shell of the run owns the update work, even when it is never shown.
    if (!s_firstFrameWorkStarted) {
        s_firstFrameWorkStarted = true;
        m_startsUpdateWork = true;
    }
}

Shell::~Shell() = default;

int Shell::selectedItem() const {
    return m_sideNav->selectedItem();
}

void Shell::selectItem(int item) {
    const int branch = branchForNavItem(item);
    // Choosing the item of the branch already shown means going to its root: on branch 2, item 2
    // gives reset = true, while item 0 opens branch 0 with its stack as it was left.
    const bool reset = branch == m_router.currentBranch();
    if (!m_router.branchSwitchNeedsAsking(branch, reset)) {
        m_router.goBranch(branch, reset);
        return;
    }
    fireAndForget(switchWhenAllowed(branch, reset), lcApp(), QStringLiteral("switching the branch"));
}

QCoro::Task<> Shell::switchWhenAllowed(int branch, bool resetToRoot) {
    // The shell and the router may both go while the question is open. The guarded pointer lives
    // in the coroutine's frame, so nothing after the wait touches `this`.
    QPointer<Router> router(&m_router);
    const bool allowed = co_await m_router.confirmBranchSwitch(branch, resetToRoot);
    if (allowed && router)
        router->goBranch(branch, resetToRoot);
}

void Shell::showHelp() {
    // A dialog that is still closing counts as gone, so asking again at that moment opens a new
    // one.
    if (m_help && !m_help->isClosing())
        return;
    m_help = openShortcutsHelp(this);
}

bool Shell::firstFrameWorkStarted() {
    return s_firstFrameWorkStarted;
}

void Shell::resetFirstFrameWorkForTesting() {
    s_firstFrameWorkStarted = false;
}

void Shell::onBranchChanged(int branch) {
    // -1 means that no shell page is open; passed on, it would highlight "Productos", the fallback
    // of navIndexForBranch().
    if (branch < 0)
        return;
    const int item = navIndexForBranch(branch);
    m_sideNav->setSelectedItem(item);
    m_bottomBar->setSelectedItem(item);
    m_fade->setBranch(branch);
}

void Shell::keyPressEvent(QKeyEvent* event) {
    if (!m_wide) {
        event->ignore();
        return;
    }
    AppKeyContext context;
    context.selectItem = [this](int item) { selectItem(item); };
    context.showHelp = [this] { showHelp(); };
    // The window's own focus: it is the application's while the window is active, and tests drive windows
    // that never are.
    context.typingNow = [this] { return isTypingIn(window()->focusWidget()); };
    if (handleAppKey(*event, context) == AppKeyResult::handled)
        event->accept();
    else
        event->ignore();
}

void Shell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A focused widget that went (a screen left behind, a closed page) leaves the window without a focus,
    // and its keys then reach the window itself: they are the shell's.
    if (m_keyWindow != window()) {
        // The shell may have moved to another window; its filter must leave the old one, or keys
        // pressed there would still reach it.
        if (m_keyWindow)
            m_keyWindow->removeEventFilter(this);
        m_keyWindow = window();
        m_keyWindow->installEventFilter(this);
    }
    takeFocusIfFree();
    if (m_startsUpdateWork) {
        // Cleared before the timer is set, so hiding and showing the shell again does not queue
        // the work twice. The timer is bound to the shell and does not fire once it is destroyed.
        m_startsUpdateWork = false;
        // Queued so that the first frame is drawn before the work starts.
        QTimer::singleShot(0, this, [this] {
            if (m_services.afterFirstFrame)
                m_services.afterFirstFrame(QPointer<QWidget>(this));
        });
    }
}

bool Shell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_body && event->type() == QEvent::Resize)
        arrange();
    // Only keys that no widget has claimed are taken here; with a focused widget they travel the
    // usual way. An event that keyPressEvent() ignores is let through to the window.
    if (watched == m_keyWindow && event->type() == QEvent::KeyPress && m_wide && isVisible() &&
        !m_keyWindow->focusWidget()) {
        takeFocusIfFree();
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return event->isAccepted();
    }
    return QWidget::eventFilter(watched, event);
}

void Shell::takeFocusIfFree() {
    if (m_wide && isVisible() && !window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
}

void Shell::arrange() {
    const QSize size = m_body->size();
    const bool wide = size.width() >= kWideBreakpoint;
    // m_wide starts as false, so without m_arranged a first narrow layout would not count as a
    // change and the side bar would stay visible.
    const bool changed = !m_arranged || wide != m_wide;
    m_wide = wide;
    m_arranged = true;
    if (changed) {
        setFocusPolicy(wide ? Qt::StrongFocus : Qt::NoFocus);
        m_sideNav->setVisible(wide);
        m_divider->setVisible(wide);
        m_bottomBar->setVisible(!wide);
    }
    if (wide) {
        m_sideNav->setGeometry(0, 0, SideNav::kWidth, size.height());
        m_divider->setGeometry(SideNav::kWidth, 0, 1, size.height());
        const int left = SideNav::kWidth + 1;
        const int room = std::max(0, size.width() - left);
        // Past the maximum, the content is centred in the room beside the bar: with 1900 px of
        // room it is 1700 wide, with 100 px free on each side.
        const int width = std::min(room, kMaxContentWidth);
        m_fade->setGeometry(left + (room - width) / 2, 0, width, size.height());
    } else {
        const int barHeight = m_bottomBar->height();
        m_fade->setGeometry(0, 0, size.width(), std::max(0, size.height() - barHeight));
        m_bottomBar->setGeometry(0, size.height() - barHeight, size.width(), barHeight);
        m_bottomBar->raise();
    }
    if (changed)
        takeFocusIfFree();
}

QWidget* buildShell(Router& router, QWidget* branches, ShellServices services) {
    return new Shell(router, branches, std::move(services));
}

} // namespace verallo
