#pragma once

#include "app/ui/soft_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace verallo {

class AppNavigationBar;
class Router;
class SideNav;
class TabFade;
class VeralloIntroOverlay;

// What the shell needs from outside the router.
struct ShellServices {
    // Started once per run, after the first shell's first frame (the report of a finished update and the
    // offer of a newer one), with the shell, which may go while the work waits. May be empty.
    std::function<void(QPointer<QWidget> shell)> afterFirstFrame;
};

// The page of the shell route: frames the router's branch container with the main navigation (a side bar on
// wide windows, a floating bottom bar on narrow ones), handles the keyboard on wide windows and, once per
// run, reports a finished update and offers a newer one.
class Shell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 760;
    static constexpr int kMaxContentWidth = 1700;

    Shell(Router& router, QWidget* branches, ShellServices services = {}, QWidget* parent = nullptr);
    ~Shell() override;

    bool isWide() const { return m_wide; }
    // The highlighted destination.
    int selectedItem() const;
    // Switches to item `item`'s branch; on the current branch, returns it to its root screen. A page that
    // would close and asks before it is left (unsaved changes) is asked first.
    void selectItem(int item);
    // Opens the shortcuts help unless it is open already.
    void showHelp();
    SoftDialog* helpDialog() const { return m_help; }

    SideNav* sideNav() const { return m_sideNav; }
    AppNavigationBar* bottomBar() const { return m_bottomBar; }
    TabFade* tabFade() const { return m_fade; }
    VeralloIntroOverlay* introOverlay() const { return m_overlay; }

    // Whether a shell of this run has started the first-frame update work.
    static bool firstFrameWorkStarted();
    static void resetFirstFrameWorkForTesting();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onBranchChanged(int branch);
    QCoro::Task<> switchWhenAllowed(int branch, bool resetToRoot);
    void arrange();
    void takeFocusIfFree();

    Router& m_router;
    ShellServices m_services;
    VeralloIntroOverlay* m_overlay = nullptr;
    QPointer<QWidget> m_keyWindow;
    QWidget* m_body = nullptr;
    SideNav* m_sideNav = nullptr;
    QWidget* m_divider = nullptr;
    TabFade* m_fade = nullptr;
    AppNavigationBar* m_bottomBar = nullptr;
    QPointer<SoftDialog> m_help;
    bool m_wide = false;
    bool m_arranged = false;
    bool m_startsUpdateWork = false;
};

// The shell route's builder.
QWidget* buildShell(Router& router, QWidget* branches, ShellServices services = {});

} // namespace verallo
