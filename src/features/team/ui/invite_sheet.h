#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace verallo {

class KeyButton;
class QrCodeView;
class SoftDialog;

// What a new invitation shows: "Invitación para" the business, a QR of the join link for the seller's
// camera, the code in its display form (selectable), that it is of one use and lasts seven days, and
// "Compartir invitación", which hands the invitation's text to the share sheet.
class InviteSheet : public QWidget {
    Q_OBJECT
public:
    // `code` as the server gave it; `link` the join address formed with it.
    InviteSheet(QString code, QString businessName, QString link, QWidget* parent = nullptr);

    const QString& link() const { return m_link; }
    QString shareText() const;
    QrCodeView* qr() const { return m_qr; }
    QLabel* codeLabel() const { return m_code; }
    KeyButton* shareButton() const { return m_share; }

    // Hands the text to the share sheet; where the system has none it is copied, and the user told so.
    void share();

private:
    QString m_codeText;
    QString m_business;
    QString m_link;
    QrCodeView* m_qr;
    QLabel* m_code;
    KeyButton* m_share;
};

// Opens the invitation sheet along the bottom of the window of `context`.
SoftDialog* openInviteSheet(QWidget* context, const QString& code, const QString& businessName,
                            const QString& link);

} // namespace verallo
