#include "core/text/visible.h"

#include <QChar>
#include <QList>

namespace verallo {

namespace {

// Letters and symbols that fonts draw as blank space: the Hangul fillers, the braille blank, the Mongolian
// vowel separator.
bool isBlankGlyph(uint code) {
    return code == 0x115F || code == 0x1160 || code == 0x3164 || code == 0xFFA0 || code == 0x2800 ||
           code == 0x180E;
}

bool isMark(QChar::Category category) {
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

} // namespace

int visibleLength(const QString& text) {
    int visible = 0;
    for (const uint code : text.toUcs4()) {
        const QChar::Category category = QChar::category(code);
        // A mark shows only on a letter before it, and then adds no character of its own.
        if (isMark(category))
            continue;
        if (QChar::isSpace(code) || isBlankGlyph(code))
            continue;
        switch (category) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            continue;
        default:
            ++visible;
        }
    }
    return visible;
}

} // namespace verallo
