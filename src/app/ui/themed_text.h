#pragma once

#include "app/ui/text_block.h"

#include <functional>

namespace verallo {

// A text block whose style comes from the theme: it is taken again whenever the theme changes, so a switch
// between light and dark restyles the text.
class ThemedText : public TextBlock {
    Q_OBJECT
public:
    ThemedText(QString text, std::function<TextStyle()> style, int maxLines = 0,
               Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::function<TextStyle()> m_style;
};

} // namespace verallo
