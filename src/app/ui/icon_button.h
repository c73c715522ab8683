#pragma once

#include "app/theme/fonts.h"

#include <QToolButton>

class QPainter;

namespace verallo {

// What every round icon-only button draws under its glyph: a soft circle while hovered or pressed, and the
// focus ring while it has the keys.
void paintIconButtonChrome(QPainter& painter, const QToolButton& button);

// A round icon-only button in the secondary label colour, with its tooltip as its accessible name.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    IconButton(VrIcon icon, int iconSize, const QString& tooltip, QWidget* parent = nullptr);

    VrIcon icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VrIcon m_icon;
    int m_iconSize;
};

} // namespace verallo
