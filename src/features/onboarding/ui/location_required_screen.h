#pragma once

#include "app/state/provider_watcher.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace verallo {

class KeyButton;
class LocationPicker;
class Router;

// "/ubicacion-obligatoria": an administrator whose business has no location gives its province and
// municipality. The only way out is saving: there is no back button, and the back key, Escape and the
// mouse's back button do nothing here. On success it closes its route (when it is the page shown) and emits
// saved().
class LocationRequiredScreen : public QWidget {
    Q_OBJECT
public:
    // `router` is the one to close on success; when null, the router that shows the screen.
    LocationRequiredScreen(ProviderContainer& container, Router* router, QWidget* parent = nullptr);

    const std::optional<QString>& province() const { return m_province; }
    const std::optional<QString>& municipality() const { return m_municipality; }
    bool isBusy() const { return m_busy; }

    // "Guardar y continuar". The returned task ends when the attempt has ended.
    QCoro::Task<void> save();

    LocationPicker* picker() const { return m_picker; }
    KeyButton* saveButton() const { return m_save; }

signals:
    void saved();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void locationChanged(std::optional<QString> province, std::optional<QString> municipality);
    void setBusy(bool busy);
    void refresh();
    void placeButton();

    Router* m_router;
    std::optional<QString> m_province;
    std::optional<QString> m_municipality;
    bool m_busy = false;
    LocationPicker* m_picker = nullptr;
    KeyButton* m_save = nullptr;
    QVBoxLayout* m_bottom = nullptr;
    ProviderWatcher m_watch;
};

} // namespace verallo
