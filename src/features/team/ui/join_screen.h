#pragma once

#include "app/ui/hub_page.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLineEdit;
class QStackedLayout;

namespace verallo {

class EmptyState;
class JoinFlow;
class KeyButton;
class ProviderContainer;
class TextBlock;

// "Invitación", opened by a join link or a typed code: the business of the invitation, a field for the
// seller's name, and joining at once when signed in, or through the sign-in (the code and the name kept)
// when not. While the lookup runs a loader shows; a lookup that failed offers "Reintentar"; an unknown,
// used or expired code says so. The code of the address is never shown as it came.
class JoinScreen : public HubPage {
    Q_OBJECT
public:
    JoinScreen(ProviderContainer& container, const QString& code, QWidget* parent = nullptr);

    JoinFlow* flow() const { return m_flow; }
    QWidget* shownState() const;
    QWidget* loadingState() const { return m_loading; }
    QWidget* failedState() const { return m_failed; }
    EmptyState* invalidState() const { return m_invalid; }
    QWidget* validState() const { return m_valid; }
    TextBlock* titleText() const { return m_title; }
    QLineEdit* nameField() const { return m_nameField; }
    KeyButton* retryButton() const { return m_retry; }
    // Signed in: "Unirme a …".
    KeyButton* joinButton() const { return m_join; }
    // Signed out: "Crear mi cuenta y unirme" and "Ya tengo cuenta".
    KeyButton* signUpButton() const { return m_signUp; }
    KeyButton* signInButton() const { return m_signIn; }

    void goBack();

private:
    void refresh();
    QCoro::Task<> join();
    QCoro::Task<> toLogin();

    JoinFlow* m_flow;
    QStackedLayout* m_states = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_failed = nullptr;
    EmptyState* m_invalid = nullptr;
    QWidget* m_valid = nullptr;
    TextBlock* m_title = nullptr;
    QLineEdit* m_nameField = nullptr;
    KeyButton* m_retry = nullptr;
    KeyButton* m_join = nullptr;
    KeyButton* m_signUp = nullptr;
    KeyButton* m_signIn = nullptr;
};

} // namespace verallo
