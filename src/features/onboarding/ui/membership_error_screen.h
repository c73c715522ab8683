#pragma once

#include "app/state/provider_watcher.h"

#include <QString>
#include <QWidget>

namespace verallo {

class KeyButton;
class Router;
class TextBlock;

// The first line of an error's text form.
QString firstLine(const QString& text);

// "/sin-datos": the membership could not be loaded. Offers a new try and the sign-out, with the first line of
// the error as a technical detail; it stays until the membership loads.
class MembershipErrorScreen : public QWidget {
    Q_OBJECT
public:
    // The router is not needed: the route guard moves on when the membership arrives.
    MembershipErrorScreen(ProviderContainer& container, Router* router, QWidget* parent = nullptr);

    // "Reintentar": loads the membership again.
    void retry();
    void signOut();

    KeyButton* retryButton() const { return m_retry; }
    KeyButton* signOutButton() const { return m_signOut; }
    // The detail line; hidden while the membership holds no error.
    TextBlock* detail() const { return m_detail; }

private:
    void refresh();

    KeyButton* m_retry = nullptr;
    KeyButton* m_signOut = nullptr;
    TextBlock* m_detail = nullptr;
    ProviderWatcher m_watch;
};

} // namespace verallo
