/*
 * Tests the text of the batch script that puts a new program folder in the place of the old one.
 * One test compares the whole script with a fixed text; the other passes paths the script cannot
 * carry and expects no script. No script is run and no file is touched.
 */
#include "features/updates/data/windows_swap_script.h"
#include "support/print_qstring.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

TEST(SwapScript, IsTheFixedScriptWithEscapedUtf8PathsAndSystemHelpersByFullPath) {
    // The input shows three conversions in the golden text: slashes become backslashes, é becomes
    // the UTF-8 bytes C3 A9, and % is doubled because cmd reads a single one as the start of a
    // variable.
    const std::optional<QByteArray> script =
        windowsSwapScript({QStringLiteral("C:/Users/José/100% Verallo"),
                           QStringLiteral("C:/Users/José/100% Verallo.new/payload/Verallo"),
                           QStringLiteral("C:\\Windows\\System32")});
    ASSERT_TRUE(script.has_value());
    // The rename fails while the folder is in use, so it is tried up to 31 times: n reaches 31 at
    // the last failure, and the ping between tries waits about a second. If the move of the new
    // folder fails, the old one is moved back, so that the start line still finds a program.
    const QByteArray golden =
        "@echo off\n"
        "\"C:\\Windows\\System32\\chcp.com\" 65001 >nul\n"
        "set n=0\n"
        ":w\n"
        "ren \"C:\\Users\\Jos\xc3\xa9\\100%% Verallo\" \"100%% Verallo.old\" 2>nul && goto s\n"
        "set /a n+=1\n"
        "if %n% gtr 30 goto f\n"
        "\"C:\\Windows\\System32\\PING.EXE\" -n 2 127.0.0.1 >nul\n"
        "goto w\n"
        ":s\n"
        "move \"C:\\Users\\Jos\xc3\xa9\\100%% Verallo.new\\payload\\Verallo\" "
        "\"C:\\Users\\Jos\xc3\xa9\\100%% Verallo\" >nul 2>nul || "
        "move \"C:\\Users\\Jos\xc3\xa9\\100%% Verallo.old\" "
        "\"C:\\Users\\Jos\xc3\xa9\\100%% Verallo\" >nul\n"
        ":f\n"
        "start \"\" \"C:\\Users\\Jos\xc3\xa9\\100%% Verallo\\verallo.exe\"\n"
        "(goto) 2>nul & del \"%~f0\"\n";
    EXPECT_EQ(*script, golden);
    // The way back stays: the new build removes the old folder once it has started.
    EXPECT_FALSE(script->contains("rmdir")) << script->constData();
    EXPECT_FALSE(script->contains('\r'));
}

TEST(SwapScript, APathCmdCannotCarryGivesNoScript) {
    const QString system = QStringLiteral("C:/Windows/System32");
    const QString payload = QStringLiteral("C:/Apps/Verallo.new/payload");
    // Each row spoils one path and leaves the other two usable. The lone surrogate is among them
    // because it has no UTF-8 form.
    const struct {
        const char* name;
        SwapScriptPaths paths;
    } rows[] = {
        {"a quote", {QStringLiteral("C:/Apps/Ve\"rallo"), payload, system}},
        {"a pipe", {QStringLiteral("C:/Apps/Ve|rallo"), payload, system}},
        {"a line break", {QStringLiteral("C:/Apps/Ve\nrallo"), payload, system}},
        {"a lone surrogate", {QStringLiteral("C:/Apps/Ve") + QChar(0xd800), payload, system}},
        {"an empty install folder", {QString(), payload, system}},
        {"a drive root", {QStringLiteral("C:/"), payload, system}},
        {"a wildcard in the payload",
         {QStringLiteral("C:/Apps/Verallo"), QStringLiteral("C:/Apps/*"), system}},
        {"a non-ASCII system folder",
         {QStringLiteral("C:/Apps/Verallo"), payload, QStringLiteral("C:/Sistema/Ñ")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(windowsSwapScript(row.paths), std::nullopt);
    }
    EXPECT_TRUE(windowsSwapScript({QStringLiteral("C:/Apps/Verallo (1) & co"), payload, system}).has_value())
        << "blanks, brackets and ampersands are plain inside quotes";
    // This character takes two UTF-16 units, so a check of single units would refuse it like the
    // lone surrogate above.
    EXPECT_TRUE(isScriptablePath(QStringLiteral("C:/Users/") + QString::fromUcs4(U"\U0001F600")))
        << "a surrogate pair is one character";
}

} // namespace
