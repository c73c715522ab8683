/*
 * Builds a wrapping label whose text format is fixed to plain, so markup in the text shows
 * literally.
 */
#include "app/ui/plain_label.h"

#include "app/theme/theme_changes.h"

#include <QLabel>

namespace verallo {

QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, style);
    return label;
}

} // namespace verallo
