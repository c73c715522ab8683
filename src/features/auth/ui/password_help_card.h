#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace verallo {

class KeyButton;

// Shown after the service refused a password: explains why and offers a recovery code (and Google where it
// exists).
class PasswordHelpCard : public QWidget {
    Q_OBJECT
public:
    PasswordHelpCard(bool invalidated, bool showGoogle, bool busy, std::function<void()> onGoogle,
                     std::function<void()> onCode, QWidget* parent = nullptr);

    void setState(bool invalidated, bool showGoogle, bool busy);
    static QString textFor(bool invalidated, bool showGoogle);

    QString text() const;
    // Null when Google is not offered.
    KeyButton* googleButton() const;
    KeyButton* codeButton() const { return m_code; }

private:
    std::function<void()> m_onGoogle;
    std::function<void()> m_onCode;
    QLabel* m_text;
    KeyButton* m_google;
    KeyButton* m_code;
};

} // namespace verallo
