/*
 * Shows a text in a sheet and carries out the way of sending it that the user picks. Each row's
 * button calls choose, which acts through TextShareTargets, pops the dialog with the choice's
 * number and, where there is something to tell, shows a message over the page behind.
 * openTextShare takes the targets from the container and passes them to the sheet, so the sheet
 * itself never touches the container. The link helpers build the chat addresses a caller can put
 * in a TextShare.
 */
#include "app/notifications/text_share_sheet.h"

#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/form_parts.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/logging/log.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kWidth = 420;
constexpr VrIcon kCopy{0xE14D};
constexpr VrIcon kSave{0xE161};
constexpr VrIcon kLink{0xE89E};

// Writes the text as UTF-8 and returns whether all of it was accepted. The flush pushes out
// QFile's own buffer, so an error that would otherwise appear only on closing is part of the
// answer. Truncate empties an existing file as soon as it is opened, before the new bytes are
// written.
bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

void DesktopTextShareTargets::copy(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

std::optional<QString> DesktopTextShareTargets::chooseFile(QWidget* context, const QString& suggestedName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        QFileDialog::getSaveFileName(context, QStringLiteral("Guardar como archivo"),
                                     QDir(folder).filePath(suggestedName), QStringLiteral("Texto (*.txt)"));
    // A cancelled dialog gives an empty path, which becomes nullopt so that callers cannot take it
    // for a file name.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// True means the desktop accepted the request, not that the page or chat was loaded.
bool DesktopTextShareTargets::openLink(const QUrl& link) {
    return QDesktopServices::openUrl(link);
}

const Provider<std::shared_ptr<TextShareTargets>> textShareTargetsProvider{
    "textShareTargets",
    [](Ref&) -> std::shared_ptr<TextShareTargets> { return std::make_shared<DesktopTextShareTargets>(); }};

namespace {

// Keeps the ASCII digits only, so "(34) 600 11" adds "3460011" and a phone without digits leaves
// the bare address. Digits of other scripts are dropped, which is why the cast to char loses
// nothing.
QByteArray chatAddress(const QString& phone) {
    QByteArray address = "https://wa.me/";
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            address += char(c.unicode());
    return address;
}

} // namespace

QUrl whatsAppChat(const QString& phone) {
    return QUrl::fromEncoded(chatAddress(phone), QUrl::StrictMode);
}

// The text is percent-encoded before it joins the address, so "a&b" travels as "a%26b" and neither
// "&" nor "#" can cut it short. The finished bytes go through fromEncoded because they are already
// encoded.
QUrl whatsAppLink(const QString& text, const QString& phone) {
    QByteArray address = chatAddress(phone);
    if (!text.isEmpty())
        address += "?text=" + QUrl::toPercentEncoding(text);
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

// Keeps a reference to the dialog, so the sheet must not be used after the dialog is destroyed.
TextShareSheet::TextShareSheet(SoftDialog& dialog, std::shared_ptr<TextShareTargets> targets, TextShare share,
                               QWidget* context)
    : m_dialog(dialog), m_targets(std::move(targets)), m_share(std::move(share)), m_context(context) {
    setObjectName(QStringLiteral("textShareSheet"));
    // From here on the text and labels are read from m_share, since the parameter has been moved
    // from.
    QVBoxLayout* column = titledDialogColumn(this, kWidth, m_share.title);

    m_preview = new QPlainTextEdit(m_share.text);
    m_preview->setObjectName(QStringLiteral("sharePreview"));
    m_preview->setAccessibleName(QStringLiteral("Texto"));
    m_preview->setReadOnly(true);
    // Six lines inside the padding the theme gives text boxes.
    m_preview->setFixedHeight(6 * m_preview->fontMetrics().lineSpacing() + 40);
    column->addWidget(m_preview);

    // Makes one full-width row whose press ends in choose() with its own Choice. The caller sets
    // the object name and adds the button to the column.
    const auto action = [this](Choice choice, VrIcon icon, const QString& label) {
        auto* button = new KeyButton({.label = label,
                                      .onPressed = [this, choice] { choose(choice); },
                                      .icon = icon,
                                      .variant = KeyVariant::Secondary,
                                      .expand = true});
        return button;
    };
    m_copy = action(Choice::Copy, kCopy, QStringLiteral("Copiar el texto"));
    m_copy->setObjectName(QStringLiteral("shareCopy"));
    m_save = action(Choice::Save, kSave, QStringLiteral("Guardar como archivo"));
    m_save->setObjectName(QStringLiteral("shareSave"));
    column->addWidget(m_copy);
    column->addWidget(m_save);
    // Without both a valid link and a label m_link stays null, and row(Choice::Link) returns null.
    if (m_share.link.isValid() && !m_share.linkLabel.isEmpty()) {
        m_link = action(Choice::Link, kLink, m_share.linkLabel);
        m_link->setObjectName(QStringLiteral("shareLink"));
        column->addWidget(m_link);
    }
    auto* close = new QPushButton(QStringLiteral("Cerrar"));
    close->setObjectName(QStringLiteral("shareClose"));
    close->setProperty("variant", QStringLiteral("text"));
    // Pops without a choice's number. Copy is number 0, so whoever reads the result has to tell
    // "no value" from 0.
    connect(close, &QPushButton::clicked, this, [this] {
        if (!m_dialog.isClosing())
            m_dialog.pop();
    });
    column->addWidget(close, 0, Qt::AlignRight);
}

QWidget* TextShareSheet::row(Choice choice) const {
    switch (choice) {
    case Choice::Copy:
        return m_copy;
    case Choice::Save:
        return m_save;
    case Choice::Link:
        return m_link;
    }
    return nullptr;
}

// Once the dialog is closing a further press does nothing. Copy acts and then pops; Save asks for
// the file, pops and then writes; Link pops and then opens. Each message comes after the pop, so
// it is shown when the sheet is already on its way out.
void TextShareSheet::choose(Choice choice) {
    if (m_dialog.isClosing())
        return;
    // The message goes to the page behind the sheet, which stays when the sheet closes.
    QPointer<QWidget> page(m_context);
    // The page may be destroyed while a file dialog or the closing runs, so it is checked at each
    // message; without it the message is dropped.
    const auto tell = [&page](const QString& message, bool error) {
        if (page)
            showMessage(page, message, error);
    };
    switch (choice) {
    case Choice::Copy:
        m_targets->copy(m_share.text);
        m_dialog.pop(int(choice));
        tell(QStringLiteral("Texto copiado. Pégalo en el chat o el correo."), false);
        return;
    case Choice::Save: {
        const std::optional<QString> path = m_targets->chooseFile(this, m_share.fileName);
        // Cancelling the file dialog returns before the pop, so the sheet stays open and another
        // row can be chosen.
        if (!path)
            return;
        m_dialog.pop(int(choice));
        if (writeText(*path, m_share.text)) {
            tell(QStringLiteral("Guardado en ") + QFileInfo(*path).fileName(), false);
        } else {
            // The log names neither the path nor the text.
            qCWarning(lcApp) << "The text could not be written to the file the user chose";
            tell(QStringLiteral("No pude guardar el archivo. Prueba en otra carpeta."), true);
        }
        return;
    }
    case Choice::Link:
        m_dialog.pop(int(choice));
        if (!m_targets->openLink(m_share.link)) {
            qCWarning(lcApp) << "Nothing opened the share link";
            tell(QStringLiteral("No pude abrir el enlace. Copia el texto y pégalo en el chat."), true);
        }
        return;
    }
}

SoftDialog* openTextShare(QWidget* context, ProviderContainer& container, TextShare share) {
    std::shared_ptr<TextShareTargets> targets = container.read(textShareTargetsProvider);
    // Held weakly until the builder runs: if the page is gone by then, the sheet gets a null
    // context and shows no messages.
    QPointer<QWidget> page(context);
    return openSoftDialog(context, [targets, share, page](SoftDialog& dialog) -> QWidget* {
        return new TextShareSheet(dialog, targets, share, page.data());
    });
}

} // namespace verallo
