#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QPlainTextEdit;

namespace verallo {

class SoftDialog;

// Where a shared text can go on a desktop, which has no share sheet: the clipboard, a file the user names, or
// a web link opened in the browser (a chat's address carrying the text). Tests put their own in its place.
class TextShareTargets {
public:
    virtual ~TextShareTargets() = default;
    virtual void copy(const QString& text) = 0;
    // The file to write, as the user chose it over `context`; none when cancelled.
    virtual std::optional<QString> chooseFile(QWidget* context, const QString& suggestedName) = 0;
    // Whether something took the link.
    virtual bool openLink(const QUrl& link) = 0;
};

// The system clipboard, the save dialog and the desktop's URL handler.
class DesktopTextShareTargets : public TextShareTargets {
public:
    void copy(const QString& text) override;
    std::optional<QString> chooseFile(QWidget* context, const QString& suggestedName) override;
    bool openLink(const QUrl& link) override;
};

extern const Provider<std::shared_ptr<TextShareTargets>> textShareTargetsProvider;

// A text to hand on, with how the sheet names it.
struct TextShare {
    // The sheet's title ("Enviar recordatorio").
    QString title;
    QString text;
    // The name offered when saving ("recordatorio.txt").
    QString fileName;
    // The link that carries the text, and the words of its row ("Abrir en WhatsApp"); no row without one.
    QUrl link;
    QString linkLabel;
};

// The link of a WhatsApp chat with the number `phone` holds: its digits alone, whatever else it holds
// ("+53 5123-4567"); a chat with a contact the user picks when it holds none.
QUrl whatsAppChat(const QString& phone);

// The link of a WhatsApp chat carrying `text` (an empty chat without one): to `phone` when it holds digits,
// else to a contact the user picks.
QUrl whatsAppLink(const QString& text, const QString& phone = {});

// The stand-in for the share sheet: the text as it will be sent, and the three ways it can leave. The choice
// closes it and a message bar over `context`'s page says how it went.
class TextShareSheet : public QWidget {
    Q_OBJECT
public:
    enum class Choice { Copy, Save, Link };

    TextShareSheet(SoftDialog& dialog, std::shared_ptr<TextShareTargets> targets, TextShare share,
                   QWidget* context);

    QPlainTextEdit* preview() const { return m_preview; }
    QWidget* row(Choice choice) const;
    void choose(Choice choice);

private:
    SoftDialog& m_dialog;
    std::shared_ptr<TextShareTargets> m_targets;
    TextShare m_share;
    QWidget* m_context;
    QPlainTextEdit* m_preview;
    QWidget* m_copy;
    QWidget* m_save;
    QWidget* m_link = nullptr;
};

// Opens the sheet over the page of `context` and gives it back at once.
SoftDialog* openTextShare(QWidget* context, ProviderContainer& container, TextShare share);

} // namespace verallo
