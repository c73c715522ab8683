/*
 * Builds the text of a command script that puts one folder in place of another, or gives none when
 * a path cannot be written into it. Paths are brought to one Windows form first, since the checks,
 * the folder name and the joined file names all rely on there being no trailing separator.
 */
#include "features/updates/data/windows_swap_script.h"

#include <QStringList>

namespace verallo {

namespace {

// "C:/App/" becomes "C:\App". The size test keeps a lone "\" from being emptied.
QString windowsForm(QString path) {
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.size() > 1 && path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

// cmd expands "%name%" even inside quotes; "%%" is a plain "%" in a script.
QString quoted(const QString& path) {
    QString escaped = path;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

bool isScriptablePath(const QString& path) {
    if (path.isEmpty())
        return false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c.unicode() < 0x20 || QStringView(u"\"<>|?*").contains(c))
            return false;
        // A valid pair is stepped over as one character. Half a pair has no UTF-8 form and would
        // be replaced, naming another path.
        if (c.isHighSurrogate() && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return false;
    }
    return true;
}

std::optional<QByteArray> windowsSwapScript(const SwapScriptPaths& paths) {
    const QString install = windowsForm(paths.install);
    const QString payload = windowsForm(paths.payload);
    const QString system = windowsForm(paths.system);
    // `ren` takes a bare name as its target, so "C:\App" gives "App". A drive root gives "C:",
    // which the colon test below refuses.
    const QString name = install.section(QLatin1Char('\\'), -1, -1, QString::SectionSkipEmpty);
    bool asciiSystem = true;
    for (const QChar c : system)
        asciiSystem = asciiSystem && c.unicode() < 0x80;
    if (!isScriptablePath(install) || !isScriptablePath(payload) || !isScriptablePath(system) ||
        !asciiSystem || name.isEmpty() || name.contains(QLatin1Char(':')))
        return std::nullopt;

    const QString program = quoted(install + QStringLiteral("\\verallo.exe"));
    // `n` goes up after each failed rename, so the loop gives up when it reaches 31. `ping -n 2`
    // serves as the pause between tries. After `:s`, the move behind `||` runs only if the first
    // one failed. Both routes meet at `:f`, and the deletion has to stay last because cmd reads
    // the script from disk as it runs.
    const QStringList lines = {
        QStringLiteral("@echo off"),
        // Until this line cmd reads the script in the console's OEM code page; the paths below are UTF-8.
        quoted(system + QStringLiteral("\\chcp.com")) + QStringLiteral(" 65001 >nul"),
        QStringLiteral("set n=0"),
        QStringLiteral(":w"),
        QStringLiteral("ren ") + quoted(install) + QLatin1Char(' ') + quoted(name + QStringLiteral(".old")) +
            QStringLiteral(" 2>nul && goto s"),
        QStringLiteral("set /a n+=1"),
        QStringLiteral("if %n% gtr 30 goto f"),
        quoted(system + QStringLiteral("\\PING.EXE")) + QStringLiteral(" -n 2 127.0.0.1 >nul"),
        QStringLiteral("goto w"),
        QStringLiteral(":s"),
        QStringLiteral("move ") + quoted(payload) + QLatin1Char(' ') + quoted(install) +
            QStringLiteral(" >nul 2>nul || move ") + quoted(install + QStringLiteral(".old")) +
            QLatin1Char(' ') + quoted(install) + QStringLiteral(" >nul"),
        QStringLiteral(":f"),
        QStringLiteral("start \"\" ") + program,
        QStringLiteral("(goto) 2>nul & del \"%~f0\""),
    };
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

} // namespace verallo
