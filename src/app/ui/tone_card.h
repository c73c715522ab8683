#pragma once

#include "app/ui/press_surface.h"

namespace verallo {

// The tint of a ToneCard: good news, something to look at, or none.
enum class CardTone { Success, Warning, Plain };

// A list card on a soft tint of its tone, edged in that tone: the figure or the note a screen wants read
// first. It follows the theme as it changes.
class ToneCard : public Surface {
    Q_OBJECT
public:
    ToneCard(QWidget* content, CardTone tone, QMargins padding = QMargins(16, 14, 16, 14),
             QWidget* parent = nullptr);

    CardTone tone() const { return m_tone; }
    void setTone(CardTone tone);

private:
    void restyle();

    CardTone m_tone;
};

} // namespace verallo
