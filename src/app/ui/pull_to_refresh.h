#pragma once

#include <QObject>

#include <functional>

class QAbstractScrollArea;

namespace verallo {

// The pull of a list on the desktop: the wheel turned on upwards while the list already stands at its top,
// until it has been pulled far enough, reads the list again with `onPull`. Scrolling back down, or any turn
// while the list is not at its top, starts the pull over. Lives with the area.
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    // How far past the top the wheel must pull (in eighths of a degree, three notches of a usual wheel).
    static constexpr int kPullDistance = 360;

    PullToRefresh(QAbstractScrollArea* area, std::function<void()> onPull);

    int pulled() const { return m_pulled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* m_area;
    QObject* m_viewport;
    std::function<void()> m_onPull;
    int m_pulled = 0;
};

} // namespace verallo
