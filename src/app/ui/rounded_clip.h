#pragma once

#include "app/theme/painting.h"

#include <QWidget>

namespace verallo {

// A container whose children are cut to its rounded corners, so that rows and content never paint past a
// card's edge.
class RoundedClip : public QWidget {
public:
    explicit RoundedClip(CornerRadii radii, QWidget* parent = nullptr) : QWidget(parent), m_radii(radii) {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CornerRadii m_radii;
};

} // namespace verallo
