#include "app/ui/padded.h"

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

} // namespace verallo
