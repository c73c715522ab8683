#pragma once

#include "core/notifications/share_file.h"

namespace verallo {

// Desktops have no share sheet: the file's folder is opened in the file manager, where the user can attach
// or move it (StateError "SHARE_NOT_AVAILABLE" when nothing could open it); a text goes to the clipboard, to
// be pasted into the chat or mail it is for.
class RevealShareSheet : public ShareSheet {
public:
    QCoro::Task<> share(QString filePath, QString mimeType, QString subject) override;
    QCoro::Task<TextShareOutcome> shareText(QString text, QString subject) override;
};

} // namespace verallo
