#pragma once

#include "app/theme/fonts.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QToolButton;

namespace verallo {

class AnimatedSize;

// The card at the top of a screen that says what the screen is for. "Entendido" hides it on this device
// for good (until the settings bring every intro back); while hidden, a small help button brings it back.
// The intro is given the choice kept for it (setStoredHidden) and tells each new choice of the user to
// whoever keeps it (setOnChoice); keepInStore binds it to the key-value store.
class ScreenIntro : public QWidget {
    Q_OBJECT
public:
    // Every change of size takes this long, reduced motion or not: the card must not jump under the user.
    static constexpr int kResizeMs = 280;

    enum class State { Unknown, Hidden, Shown };

    // Unknown, taking no space, until the kept choice is given.
    ScreenIntro(QString id, VrIcon icon, QString title, QString text,
                std::optional<QString> helpTopic = std::nullopt, QWidget* parent = nullptr);

    State state() const { return m_state; }
    QString id() const { return m_id; }
    // The choice kept for this intro, once known. A choice the user made meanwhile stands.
    void setStoredHidden(bool hidden);
    // Called with the intro's id and each choice of the user, right after the intro shows it.
    void setOnChoice(std::function<void(const QString& id, bool hidden)> onChoice);
    // The user's choice: hides or shows the intro at once, then tells it.
    void setHidden(bool hidden);

    QPushButton* dismissButton() const { return m_dismiss; }
    // "Ver paso a paso"; null without a help topic.
    QPushButton* stepsButton() const { return m_steps; }
    QToolButton* showAgainButton() const { return m_showAgain; }
    AnimatedSize* sizeBox() const { return m_box; }

signals:
    // The user asked for the step-by-step help of this screen.
    void helpTopicRequested(const QString& topic);

private:
    void setState(State state);

    std::function<void(const QString&, bool)> m_onChoice;
    bool m_chosen = false;
    QString m_id;
    std::optional<QString> m_helpTopic;
    State m_state = State::Unknown;
    AnimatedSize* m_box;
    QWidget* m_card;
    QWidget* m_hiddenRow;
    QPushButton* m_dismiss;
    QPushButton* m_steps = nullptr;
    QToolButton* m_showAgain;
};

} // namespace verallo
