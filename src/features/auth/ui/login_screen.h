#pragma once

#include "features/auth/ui/sign_in_flow.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace verallo {

class KeyButton;
class LabeledField;
class PasswordHelpCard;
class ProviderContainer;
class RecoverPasswordSheet;
class Shake;
class SoftDialog;
class WedgesView;

struct LoginScreenOptions {
    // Whether the platform has a Google account sign-in; none: only where the platform is not a desktop.
    std::optional<bool> googleAvailable;
    // Opens a route ("/legal"); none: the router that shows the screen pushes it.
    std::function<void(const QString& location)> push;
};

// The screen at "/login": sign-in and sign-up in one form, laid out over its SignInFlow, which holds the
// form's state and requests. It never navigates after a sign-in: storing the session changes the
// authentication state and the route guard moves on.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 900;

    // Reads the backend client and the database of `container` once, when built.
    explicit LoginScreen(ProviderContainer& container, LoginScreenOptions options = {},
                         QWidget* parent = nullptr);
    ~LoginScreen() override;

    SignInFlow& flow() const { return *m_flow; }
    bool isSignUp() const;
    bool isBusy() const;
    bool showGoogle() const;
    bool remember() const;
    std::optional<QString> error() const;
    std::optional<QString> rejectedCode() const;
    std::optional<QString> inviteName() const;
    int shakeCount() const;
    bool showsBrandPanel() const;
    // Once the three opening steps have finished.
    bool isOpened() const { return m_pendingOpenSteps == 0; }

    void setSignUp(bool signUp);
    void submit();
    void google();
    void typeCode();
    void openRecover();
    void removeInvite();

    QLineEdit* emailField() const { return m_emailField; }
    QLineEdit* passwordField() const { return m_passwordField; }
    // The fields with their captions and their own errors.
    LabeledField* emailBox() const { return m_emailBox; }
    LabeledField* passwordBox() const { return m_passwordBox; }
    // The error shown at the box of being 18 or older, of the terms, or of no one field.
    QLabel* adultError() const { return m_adultError; }
    QLabel* termsError() const { return m_termsError; }
    QLabel* formError() const { return m_errorLabel; }
    QCheckBox* rememberBox() const { return m_rememberBox; }
    QCheckBox* adultBox() const { return m_adultBox; }
    QCheckBox* termsBox() const { return m_termsBox; }
    KeyButton* mainButton() const { return m_mainButton; }
    KeyButton* googleButton() const { return m_googleButton; }
    Shake* fieldsShake() const { return m_fieldsShake; }
    PasswordHelpCard* helpCard() const { return m_helpCard; }
    RecoverPasswordSheet* recoverSheet() const;
    QLabel* headline() const { return m_headline; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadRemembered();
    QCoro::Task<void> loadInvite();
    QCoro::Task<void> checkUpdate();
    QCoro::Task<void> showOutcome(QCoro::Task<SignInOutcome> attempt);
    QCoro::Task<void> typeCodeFlow();
    void refresh();
    void relayout();
    void openedStepDone() { --m_pendingOpenSteps; }
    // In sign-up mode, once shown: the welcome page, where a new account lands, is made ahead in idle time.
    void prepareWelcome();

    LoginScreenOptions m_options;
    SignInFlow* m_flow = nullptr;
    int m_pendingOpenSteps = 3;
    bool m_welcomeAsked = false;

    QWidget* m_brandPanel = nullptr;
    QWidget* m_formArea = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    WedgesView* m_wedges = nullptr;
    QLabel* m_headline = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_inviteCard = nullptr;
    QLabel* m_inviteTitle = nullptr;
    QWidget* m_googleRow = nullptr;
    KeyButton* m_googleButton = nullptr;
    Shake* m_fieldsShake = nullptr;
    QLineEdit* m_emailField = nullptr;
    QLineEdit* m_passwordField = nullptr;
    LabeledField* m_emailBox = nullptr;
    LabeledField* m_passwordBox = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_adultError = nullptr;
    QLabel* m_termsError = nullptr;
    PasswordHelpCard* m_helpCard = nullptr;
    QCheckBox* m_rememberBox = nullptr;
    QWidget* m_signUpBoxes = nullptr;
    QCheckBox* m_adultBox = nullptr;
    QCheckBox* m_termsBox = nullptr;
    KeyButton* m_mainButton = nullptr;
    KeyButton* m_forgotButton = nullptr;
    KeyButton* m_codeButton = nullptr;
    KeyButton* m_switchButton = nullptr;
    KeyButton* m_updatesButton = nullptr;
    QPointer<SoftDialog> m_recoverDialog;
    QPointer<RecoverPasswordSheet> m_recoverSheet;
};

} // namespace verallo
