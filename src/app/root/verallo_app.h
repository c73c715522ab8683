#pragma once

#include "app/state/provider_watcher.h"
#include "core/async/alive_token.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

class Router;

// How the sync service is started and run for a business; the root hands the business ids to it. Empty
// hooks go to the application's sync service.
struct SyncHooks {
    std::function<void(const QString& businessId)> start;
    std::function<void(const QString& businessId, bool force)> run;
};

// The root of the UI: ties the application's life to the process. It frames the router, keeps the live
// figures fresh while the application is in the foreground, reacts to the user changing and to the business
// becoming known, and applies theme, reading aids and the text size of the window's width.
class VeralloApp : public QWidget {
    Q_OBJECT
public:
    static constexpr Millis kLiveRefreshEvery{180'000};
    static constexpr int kMaxColumnWidth = 2400;
    // The narrow layout's smallest sensible window: a phone's width, and room for a form above the bar.
    static constexpr QSize kMinimumSize{360, 560};

    explicit VeralloApp(ProviderContainer& container, SyncHooks sync = {}, QWidget* parent = nullptr);
    ~VeralloApp() override;

    // 1.3 from 1500 px, 1.15 from 760 px, else 1.0.
    static double widthFactor(int width);
    // The platform's own text scale: the size it asks texts to be drawn at over the normal one.
    static double platformTextScale();
    // Platform × reading aid × width factor: the text scale of every font of the application.
    double textScale() const { return m_textScale; }
    bool isDark() const { return m_dark; }
    bool isHighContrast() const { return m_highContrast; }
    // The column the pages are shown in.
    QWidget* column() const { return m_column; }

    // Reacts to the application going to the background or coming back.
    void setApplicationState(Qt::ApplicationState state);
    // Runs `_refreshLive`: the rate, payment configuration and dashboard figures are read again.
    void refreshLive();
    // Opens a route from a notification or push message above the current screen.
    void openPushRoute(const QString& route);

    // Whether "system" means dark on this platform; none: ask the platform.
    static void setPlatformDarkForTesting(std::optional<bool> dark);
    // The platform's text scale; none: ask the platform.
    static void setPlatformTextScaleForTesting(std::optional<double> scale);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void arrange();
    void onUserChanged(const std::optional<QString>& previous, const std::optional<QString>& next);
    void onMembershipChanged();
    QCoro::Task<> settleSession();
    QCoro::Task<> clearUserCaches();
    QCoro::Task<> showTutorialOnce();
    QCoro::Task<bool> locationMissing();

    ProviderContainer& m_container;
    SyncHooks m_sync;
    ProviderWatcher m_watch;
    QWidget* m_column = nullptr;
    QPointer<Router> m_router;
    CancelHandle m_liveTimer;
    Qt::ApplicationState m_state = Qt::ApplicationActive;
    struct Look {
        bool dark = false;
        bool highContrast = false;
        double textScale = 1.0;
        bool operator==(const Look&) const = default;
    };

    double m_textScale = 1.0;
    bool m_dark = false;
    bool m_highContrast = false;
    std::optional<Look> m_appliedLook;
    bool m_firstRunShown = false;
    AliveToken m_alive;
};

} // namespace verallo
