#pragma once

#include "app/theme/fonts.h"
#include "app/ui/press_surface.h"

#include <QPointer>

#include <functional>

namespace verallo {

enum class KeyCardKind { List, Hero, Notice };

// The one card surface: `child` inset by `padding` on a press surface of the kind, inset by `margin`.
class KeyCard : public Surface {
    Q_OBJECT
public:
    KeyCard(QWidget* child, std::function<void()> onTap, QMargins padding, QMargins margin,
            QString semanticLabel = {}, KeyCardKind kind = KeyCardKind::List, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    KeyCardKind kind() const { return m_kind; }
    void setOnTap(std::function<void()> onTap);
    void setKind(KeyCardKind kind);

    // The decoration of a card kind in the current theme.
    static SurfaceDecoration decorationFor(KeyCardKind kind);

protected:
private:
    void refresh();

    QPointer<QWidget> m_child;
    std::function<void()> m_onTap;
    KeyCardKind m_kind;
};

// A square shortcut tile: an icon on a soft accent square over a label of up to two lines.
class KeyTile : public KeyCard {
    Q_OBJECT
public:
    KeyTile(VrIcon icon, QString label, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    QString label() const { return m_label; }

private:
    QString m_label;
};

} // namespace verallo
