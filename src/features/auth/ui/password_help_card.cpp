/*
 * Draws a notice with one explanatory text and up to two ways out, Google and an e-mailed code.
 * The constructor builds the widgets once, and from then on setState() alone changes what they
 * show and do. The two callbacks are kept in members, so a busy spell can detach them from the
 * buttons and a later call can attach them again.
 */
#include "features/auth/ui/password_help_card.h"

#include "app/theme/theme.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "features/auth/ui/google_sign_in.h"

#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

PasswordHelpCard::PasswordHelpCard(bool invalidated, bool showGoogle, bool busy,
                                   std::function<void()> onGoogle, std::function<void()> onCode,
                                   QWidget* parent)
    : QWidget(parent), m_onGoogle(std::move(onGoogle)), m_onCode(std::move(onCode)) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_text = new QLabel;
    // Plain text turns off QLabel's guessing of rich text, so the string is shown literally.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(appTextTheme().bodyMedium.font);
    column->addWidget(m_text);
    m_google = new KeyButton(
        {.label = QStringLiteral("Continuar con Google"), .variant = KeyVariant::Secondary, .expand = true});
    m_google->setLeading(new GoogleGMark);
    column->addWidget(m_google);
    m_code = new KeyButton(
        {.label = QStringLiteral("Recibir código"), .variant = KeyVariant::Secondary, .expand = true});
    column->addWidget(m_code);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new KeyCard(inner, {}, QMargins(16, 14, 16, 14), {}, {}, KeyCardKind::Notice));
    // Comes last because setState() dereferences the label and both buttons, whose pointers have
    // no value until the lines above set them.
    setState(invalidated, showGoogle, busy);
}

// Picks the sentence by `invalidated` and its verb by `showGoogle`, so the text never mentions
// signing in with Google while that button is hidden: (true, false) ends in "Crea una nueva con un
// código…".
QString PasswordHelpCard::textFor(bool invalidated, bool showGoogle) {
    if (invalidated)
        return QStringLiteral("Por seguridad desactivamos tu contraseña al conectar tu cuenta con Google. ") +
               (showGoogle ? QStringLiteral("Entra con Google o crea") : QStringLiteral("Crea")) +
               QStringLiteral(" una nueva con un código que te enviamos por correo.");
    return QStringLiteral("Correo o contraseña incorrectos. ¿Conectaste tu cuenta con Google? ") +
           (showGoogle ? QStringLiteral("Entra con Google o recibe") : QStringLiteral("Recibe")) +
           QStringLiteral(" un código por correo para crear una contraseña nueva.");
}

void PasswordHelpCard::setState(bool invalidated, bool showGoogle, bool busy) {
    m_text->setText(textFor(invalidated, showGoogle));
    m_google->setVisible(showGoogle);
    // While busy the button gets an empty function; m_onGoogle itself is untouched, so the next
    // call with busy false restores it.
    m_google->setOnPressed(busy ? std::function<void()>() : m_onGoogle);
    m_code->setOnPressed(busy ? std::function<void()>() : m_onCode);
}

QString PasswordHelpCard::text() const {
    return m_text->text();
}

KeyButton* PasswordHelpCard::googleButton() const {
    // isHidden() tells whether the button itself was hidden by setState(). isVisible() would also
    // be false while the card's window is not on screen yet.
    return m_google->isHidden() ? nullptr : m_google;
}

} // namespace verallo
