#pragma once

#include "core/async/alive_token.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace verallo {

// What a comment is about: its code as the server keeps it, and its label.
struct FeedbackKind {
    QString code;
    QString label;
};
// "idea" (Una idea), "error" (Un error), "otro" (Otra cosa), in this order.
const QList<FeedbackKind>& feedbackKinds();

inline constexpr int kFeedbackLimit = 2000;
inline constexpr Millis kSendFeedbackLimit{15000};

// Why a comment cannot be sent, or none: a kind that is not one of the three, a blank text, or a text of more
// than kFeedbackLimit characters once trimmed.
std::optional<QString> feedbackError(const QString& kind, const QString& text);

// What the form says when sending failed: the server's refusal (too many comments, or any other), or no
// answer at all; the text stays in the field in every case.
QString feedbackFailureText(const std::exception_ptr& error);

// The comment form of "Enviar comentarios": the kind, the text as typed, and the sending. Sends
// "send_feedback" with the kind, the trimmed text and the program's version; a comment sent counts the usage
// event "app:feedback", empties the text and thanks the user until the kind or the text changes again.
class FeedbackFormFlow : public QObject {
    Q_OBJECT
public:
    explicit FeedbackFormFlow(ProviderContainer& container, QObject* parent = nullptr);

    const QString& kind() const { return m_kind; }
    const QString& text() const { return m_text; }
    bool isBusy() const { return m_busy; }
    bool isSent() const { return m_sent; }
    const std::optional<QString>& error() const { return m_error; }

    // A change clears the thanks.
    void setKind(const QString& kind);
    // A change clears the thanks and the error.
    void setText(const QString& text);

    // Does nothing while a sending runs. A comment that does not pass shows its reason and is not sent.
    QCoro::Task<> send();

signals:
    void changed();
    // The comment went: the text field empties.
    void textCleared();

private:
    ProviderContainer& m_container;
    QString m_kind = QStringLiteral("idea");
    QString m_text;
    bool m_busy = false;
    bool m_sent = false;
    std::optional<QString> m_error;
    AliveToken m_alive;
};

} // namespace verallo
