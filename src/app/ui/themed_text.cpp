/*
 * Keeps the function that produces the style and calls it again on palette changes, passing the
 * result to setStyle.
 */
#include "app/ui/themed_text.h"

#include <QEvent>

namespace verallo {

// The base takes the function's result before the function is moved into the member.
ThemedText::ThemedText(QString text, std::function<TextStyle()> style, int maxLines, Qt::Alignment alignment,
                       QWidget* parent)
    : TextBlock(std::move(text), style(), maxLines, alignment, parent), m_style(std::move(style)) {}

void ThemedText::changeEvent(QEvent* event) {
    TextBlock::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        setStyle(m_style());
}

} // namespace verallo
