#pragma once

#include "app/theme/vr_icons.h"

#include <QString>
#include <QWidget>

namespace verallo {

class AnimatedSize;
class Chevron;
class FoldHeader;

// A folding section of the figure screens: a list card whose header (the icon in the accent, the title in
// bold and a chevron) opens and closes the child under it, open or closed at first by `open`. Whether it is
// open lasts only while it stays on screen.
class StatsFold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFoldMs = 280;

    StatsFold(VrIcon icon, QString title, QWidget* child, bool open, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void toggle();
    FoldHeader* header() const { return m_header; }
    QWidget* child() const { return m_child; }

private:
    void apply(bool animate);

    QWidget* m_child;
    bool m_open;
    FoldHeader* m_header;
    Chevron* m_chevron;
    AnimatedSize* m_body;
};

} // namespace verallo
