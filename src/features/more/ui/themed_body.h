#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

namespace verallo {

// Holds the content `build` makes and makes it again on request, and by itself after a theme change (kit
// texts keep the colours they were built with). The old content goes once the new one stands, so `build`
// may move long-lived widgets (a field being typed in) into the new content.
class ThemedBody : public QWidget {
    Q_OBJECT
public:
    explicit ThemedBody(std::function<QWidget*()> build, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    void rebuild();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::function<QWidget*()> m_build;
    QPointer<QWidget> m_content;
    bool m_pending = false;
    // The dark and high-contrast flags the content was built with.
    std::pair<bool, bool> m_theme;
};

} // namespace verallo
