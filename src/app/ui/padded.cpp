/*
 * Wraps a child in a new parentless box whose layout takes the child over.
 */
#include "app/ui/padded.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace verallo {

QWidget* padded(QWidget* child, QMargins margins) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->addWidget(child);
    return box;
}

QWidget* centred(QWidget* child, int maxWidth) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    child->setMaximumWidth(maxWidth);
    // Stretch 1000 against 1 and 1 lets the child fill the row up to its maximum width.
    row->addWidget(child, 1000);
    row->addStretch(1);
    return box;
}

} // namespace verallo
