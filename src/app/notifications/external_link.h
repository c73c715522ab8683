#pragma once

#include <QString>
#include <QUrl>

namespace verallo {

class ProviderContainer;

// Whether `link` may leave the program for the desktop: a web page over https or an e-mail to write. Any
// other scheme (a file, a script, a program's own handler) is refused, whoever built the link.
bool isAllowedExternalLink(const QUrl& link);

// "mailto:" `address`, then "?subject=" and, when there is one, "&body=", each percent-encoded as a URI
// component.
QUrl mailLink(const QString& address, const QString& subject, const QString& body = {});

// Hands `link` to the desktop's URL handler (the one textShareTargetsProvider gives) when it is allowed.
// Whether something took it; a refused or unopened link leaves a log line and nothing else.
bool openExternalLink(ProviderContainer& container, const QUrl& link);

} // namespace verallo
