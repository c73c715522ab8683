#pragma once

#include "app/state/provider_watcher.h"
#include "core/backend/repeat_safe_write.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QStackedWidget;

namespace verallo {

class IconButton;
class KeyButton;
class LocationPicker;
class Router;
class TextBlock;

// "/bienvenida": a signed-in user without a business creates one (its name, then its province and
// municipality) and becomes its administrator, or joins one with an invitation code, or checks again after
// an administrator added them. The screen never leaves by itself: the new membership makes the route guard
// move on.
class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    // `router` opens the join screen; when null, the router that shows the screen does.
    OnboardingScreen(ProviderContainer& container, Router* router, QWidget* parent = nullptr);

    // 0: the name step; 1: the location step.
    int step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& province() const { return m_province; }
    const std::optional<QString>& municipality() const { return m_municipality; }

    // "Continuar": to the location step with a name, else a message.
    void continueToLocation();
    // The back arrow of the location step; refused while the business is being created.
    void backToName();
    // "Crear negocio". The returned task ends when the attempt has ended.
    QCoro::Task<void> create();
    // "Tengo un código de invitación".
    QCoro::Task<void> joinWithCode();
    // "Ya me añadieron".
    void checkAgain();
    void signOut();

    QLineEdit* nameField() const { return m_name; }
    // The location step's controls (picker, "Crear negocio", back arrow) are null until that step is first
    // shown.
    LocationPicker* picker() const { return m_picker; }
    KeyButton* continueButton() const { return m_continue; }
    KeyButton* createButton() const { return m_create; }
    KeyButton* inviteButton() const { return m_invite; }
    KeyButton* checkAgainButton() const { return m_checkAgain; }
    IconButton* signOutButton() const { return m_signOut; }
    IconButton* backButton() const { return m_back; }
    TextBlock* emailText() const { return m_email; }

protected:
    // The name is what the page asks first: its field takes the keys as the page shows.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildNameStep();
    QWidget* buildLocationStep();
    void locationChanged(std::optional<QString> province, std::optional<QString> municipality);
    void setStep(int step);
    void setBusy(bool busy);
    void refresh();

    Router* m_router;
    std::optional<QString> m_province;
    std::optional<QString> m_municipality;
    int m_step = 0;
    bool m_busy = false;
    // The creation, kept across presses: one whose outcome is still unknown is read back before another.
    RepeatSafeWrite<bool> m_creation;

    QStackedWidget* m_steps = nullptr;
    QLineEdit* m_name = nullptr;
    LocationPicker* m_picker = nullptr;
    KeyButton* m_continue = nullptr;
    KeyButton* m_create = nullptr;
    KeyButton* m_invite = nullptr;
    KeyButton* m_checkAgain = nullptr;
    IconButton* m_signOut = nullptr;
    IconButton* m_back = nullptr;
    TextBlock* m_email = nullptr;
    ProviderWatcher m_watch;
};

} // namespace verallo
