/*
 * Sets the default locale at every call but installs Qt's catalogue once: a static pointer
 * remembers the installed translator, and a failed load leaves it null, so the next call tries
 * again.
 */
#include "app/root/spanish_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(localeLog, "verallo.locale")

} // namespace

bool useSpanishQtTexts() {
    static QTranslator* installed = nullptr;
    const QLocale spanish(QLocale::Spanish);
    QLocale::setDefault(spanish);
    if (installed)
        return true;
    // The application object owns it, since installTranslator does not take ownership; the
    // application must therefore exist before this call.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qCWarning(localeLog, "Qt's Spanish translations are missing from %s", qUtf8Printable(folder));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace verallo
