#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace verallo {

class ProviderContainer;

// Opened by an invitation link or code: keeps the code as the device's pending invitation, redeemed at once
// when a user is signed in (then it goes home) or else once one signs in. "Volver" leads back.
class JoinScreen : public QWidget {
    Q_OBJECT
public:
    JoinScreen(ProviderContainer& container, QString code, QWidget* parent = nullptr);
    const QString& code() const { return m_code; }
    void goBack();

private:
    QCoro::Task<> keep(ProviderContainer& container);

    QString m_code;
};

} // namespace verallo
