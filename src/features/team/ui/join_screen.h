#pragma once

#include <QString>
#include <QWidget>

namespace verallo {

class ProviderContainer;

// Opened by an invitation link: keeps the code as the device's pending invitation, redeemed once the user
// is signed in.
class JoinScreen : public QWidget {
    Q_OBJECT
public:
    JoinScreen(ProviderContainer& container, QString code, QWidget* parent = nullptr);
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

} // namespace verallo
