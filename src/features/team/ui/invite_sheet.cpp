/*
 * Builds the invitation sheet and opens it in a dialog along the bottom of the window. The link
 * feeds both the QR and the shared text, while the code feeds the label and the shared text, so
 * the three strings given to the constructor are all the sheet needs. Sharing runs as a coroutine
 * started by the button and may end after the sheet has closed.
 */
#include "features/team/ui/invite_sheet.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/qr_code.h"
#include "app/ui/sheet_card.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/notifications/share_file.h"
#include "features/team/data/invite_codes.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcInviteSheet, "verallo.team.invites")

constexpr VrIcon kShare{0xE07A};
constexpr int kQrSide = 220;
constexpr int kQrMargin = 10;

// The sheet is held as a QPointer and the text by value, because the share may finish after the
// sheet was deleted: the pointer is then null and no message is tried. Of the results, only Copied
// is announced. The shareText called here is the free function that shares, not
// InviteSheet::shareText, which only forms the text.
QCoro::Task<> shareInvitation(QPointer<QWidget> sheet, QString text) {
    try {
        const TextShare shared = co_await shareText(text, QStringLiteral("Invitación a Verallo"));
        if (sheet && shared == TextShare::Copied)
            showMessage(sheet, QStringLiteral("Invitación copiada: pégala en el chat."));
    } catch (...) {
        // Logged before the sheet is tested, so a failure leaves a trace even when there is no
        // sheet to show it on.
        qCWarning(lcInviteSheet).noquote()
            << "invitation not shared:" << errorLogText(std::current_exception());
        if (sheet)
            showMessage(sheet, QStringLiteral("No se pudo compartir la invitación."), true);
    }
}

} // namespace

// The QR is built from m_link, because the parameter `link` has been moved from by then. This
// relies on m_link being declared before m_qr in the class, as members are initialised in that
// order.
InviteSheet::InviteSheet(QString code, QString businessName, QString link, QWidget* parent)
    : QWidget(parent), m_codeText(std::move(code)), m_business(std::move(businessName)),
      m_link(std::move(link)), m_qr(new QrCodeView(m_link, kQrSide, kQrMargin)), m_share(nullptr) {
    setObjectName(QStringLiteral("inviteSheet"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new TextBlock(QStringLiteral("Invitación para ") + m_business, text.headlineSmall, 0,
                                    Qt::AlignHCenter));
    column->addWidget(
        new TextBlock(QStringLiteral("El vendedor escanea el QR con la cámara. Si ya tiene la app "
                                     "se abre sola; si no, lo lleva a descargarla."),
                      withSecondaryColor(text.bodyMedium), 0, Qt::AlignHCenter));
    m_qr->setObjectName(QStringLiteral("inviteQr"));
    m_qr->setAccessibleName(QStringLiteral("Código QR de la invitación"));
    column->addSpacing(4);
    column->addWidget(m_qr, 0, Qt::AlignHCenter);
    column->addSpacing(4);

    TextStyle codeStyle = withWeight(text.headlineSmall, 800);
    codeStyle.font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    // Only the label gets the display form: m_codeText stays as it was given, and shareText()
    // passes that one on.
    m_code = plainLabel(prettyInviteCode(m_codeText), codeStyle);
    m_code->setObjectName(QStringLiteral("inviteCode"));
    m_code->setAlignment(Qt::AlignHCenter);
    m_code->setWordWrap(false);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_code->setAccessibleName(QStringLiteral("Código de invitación"));
    column->addWidget(m_code);
    column->addWidget(new TextBlock(QStringLiteral("Código de un solo uso · caduca en 7 días"),
                                    withSecondaryColor(text.bodySmall), 0, Qt::AlignHCenter));
    column->addSpacing(8);

    m_share = new KeyButton({.label = QStringLiteral("Compartir invitación"),
                             .onPressed = [this] { share(); },
                             .icon = kShare,
                             .expand = true});
    m_share->setObjectName(QStringLiteral("shareInvite"));
    m_share->setFixedHeight(52);
    column->addWidget(m_share);
}

QString InviteSheet::shareText() const {
    return inviteShareText(m_business, m_link, m_codeText);
}

void InviteSheet::share() {
    // The text is formed now, so the coroutine reads no member of the sheet when it resumes.
    fireAndForget(shareInvitation(this, shareText()), lcInviteSheet(),
                  QStringLiteral("sharing an invitation"));
}

SoftDialog* openInviteSheet(QWidget* context, const QString& code, const QString& businessName,
                            const QString& link) {
    // The builder captures its own copies of the strings, so it does not depend on how long the
    // caller's references live; the inner lambda refers to those copies.
    SoftDialog* dialog = openSoftDialog(context, [code, businessName, link](SoftDialog&) -> QWidget* {
        return sheetCard(
            [&](QVBoxLayout* column) { column->addWidget(new InviteSheet(code, businessName, link)); });
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    return dialog;
}

} // namespace verallo
