#pragma once

#include "app/theme/fonts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace verallo {

class DotGrid;
class KeyButton;
class TextBlock;

// What a list shows when it has nothing: a dotted background, an emblem with the icon, the message and,
// when there is something to do about it, one button.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(VrIcon icon, QString message, std::optional<QString> actionLabel = std::nullopt,
               std::function<void()> onAction = {}, QWidget* parent = nullptr);

    QString message() const { return m_message; }
    // Says `message` instead, in place (a list whose failure changed).
    void setMessage(const QString& message);
    // The action button; null without an action.
    KeyButton* actionButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_message;
    TextBlock* m_text = nullptr;
    DotGrid* m_grid;
    QPointer<KeyButton> m_button;
};

} // namespace verallo
