/*
 * Wraps one content widget in a surface whose fill and border follow a tone. The constructor,
 * setTone and theme changes all end in restyle, which builds the decoration anew from the current
 * theme colours.
 */
#include "app/ui/tone_card.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme_changes.h"
#include "app/ui/key_card.h"

#include <QVBoxLayout>

namespace verallo {

ToneCard::ToneCard(QWidget* content, CardTone tone, QMargins padding, QWidget* parent)
    : Surface(parent), m_tone(tone) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->addWidget(content);
    followTheme(this, [this] { restyle(); });
    restyle();
}

void ToneCard::setTone(CardTone tone) {
    m_tone = tone;
    restyle();
}

void ToneCard::restyle() {
    // Starting from the plain list card each time means nothing of the previous tone remains;
    // Plain keeps this decoration unchanged.
    SurfaceDecoration decoration = KeyCard::decorationFor(KeyCardKind::List);
    switch (m_tone) {
    case CardTone::Success:
        decoration.fill = AppColors::softSuccess();
        decoration.border = BorderSide{withOpacity(AppColors::success(), 0.35), 1};
        break;
    case CardTone::Warning:
        decoration.fill = AppColors::softWarning();
        decoration.border = BorderSide{withOpacity(AppColors::warning(), 0.35), 1};
        break;
    case CardTone::Plain:
        break;
    }
    setDecoration(decoration);
}

} // namespace verallo
