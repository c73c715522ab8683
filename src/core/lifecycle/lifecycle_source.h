#pragma once

#include <QObject>

#include <memory>
#include <optional>

namespace verallo {

// Where the application stands in its lifecycle; unknown until the window system first says. The core asks
// it before work that only makes sense in the foreground (the periodic sync, the cue sounds). The core knows
// no window system: the app layer feeds the application's source (followWindowSystem), tests set it by hand.
class LifecycleSource : public QObject {
    Q_OBJECT

public:
    explicit LifecycleSource(QObject* parent = nullptr) : QObject(parent) {}

    std::optional<Qt::ApplicationState> state() const { return m_state; }
    void setState(Qt::ApplicationState state) { m_state = state; }
    // Unknown or in the foreground.
    bool activeOrUnknown() const { return !m_state || *m_state == Qt::ApplicationActive; }

private:
    std::optional<Qt::ApplicationState> m_state;
};

// The application's one source, shared by everything that follows the lifecycle.
std::shared_ptr<LifecycleSource> appLifecycle();

} // namespace verallo
