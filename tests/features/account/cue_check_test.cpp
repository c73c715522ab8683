/*
 * Tests the sound and vibration self-check: a pure function that turns a device status into a
 * Spanish report, and a coroutine that plays the cues and then builds that report. The report
 * tests feed in hand-made statuses. The coroutine tests replace the native channel with a
 * recording fake, whose status answer or error decides which path is taken.
 */
#include "features/account/cue_check.h"

#include "core/channel_errors.h"
#include "core/time/clock.h"
#include "support/event_loop.h"
#include "support/recording_sound_channel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

FeedbackStatus available(int loaded, bool vibrator, const char* ringer, int volume) {
    FeedbackStatus status;
    status.channelAvailable = true;
    status.soundsLoaded = loaded;
    status.vibrator = vibrator;
    status.ringerMode = QString::fromUtf8(ringer);
    status.mediaVolume = volume;
    return status;
}

// Without a channel the report shrinks to one sentence, with the error in brackets or "sin
// detalle" when there is none. With one it has six lines.
TEST(CueCheck, TheReportSaysWhatTheDeviceOffers) {
    FeedbackStatus missing;
    missing.error = QStringLiteral("sin canal nativo (¿solo Android?)");
    EXPECT_EQ(describeFeedback(missing, true, std::nullopt),
              QStringLiteral("Canal nativo: NO disponible (sin canal nativo (¿solo Android?))."));
    EXPECT_EQ(describeFeedback(FeedbackStatus{}, true, std::nullopt),
              QStringLiteral("Canal nativo: NO disponible (sin detalle)."));

    EXPECT_EQ(describeFeedback(available(5, true, "normal", 70), true, 5),
              QStringLiteral(
                  "Canal nativo: disponible\nSonidos cargados: 5 de 5 · sonaron 5\nVibración: disponible\n"
                  "Timbre del teléfono: normal\nVolumen multimedia: 70%\nAvisos del sistema: permitidos"));
    struct Line {
        FeedbackStatus status;
        bool allowed;
        // Nothing here drops the "sonaron" part from the sounds line; a number, even 0, keeps it.
        std::optional<int> played;
        // Position in the report: 0 channel, 1 sounds, 2 vibration, 3 ringer, 4 volume, 5 system
        // notices.
        int index;
        QString text;
    };
    // Each row changes one thing and checks the line it affects. An unknown ringer mode such as
    // "?" is shown as it came. Volume 0 adds advice to raise it, while -1 reads as unknown and not
    // as a percentage.
    const Line lines[] = {
        {available(3, true, "normal", 50), true, std::nullopt, 1, QStringLiteral("Sonidos cargados: 3 de 5")},
        {available(5, false, "normal", 50), true, 2, 2,
         QStringLiteral("Vibración: NO detectado (no disponible en este teléfono)")},
        {available(5, true, "vibrate", 50), true, 0, 3,
         QStringLiteral("Timbre del teléfono: solo vibración (los sonidos no suenan)")},
        {available(5, true, "silent", 50), true, 0, 3,
         QStringLiteral("Timbre del teléfono: silencio (los sonidos no suenan)")},
        {available(5, true, "?", 50), true, 0, 3, QStringLiteral("Timbre del teléfono: ?")},
        {available(5, true, "normal", 0), true, 0, 4,
         QStringLiteral("Volumen multimedia: 0% (está a cero: súbelo)")},
        {available(5, true, "normal", -1), true, 0, 4, QStringLiteral("Volumen multimedia: desconocido")},
        {available(5, true, "normal", 10), false, 0, 5,
         QStringLiteral("Avisos del sistema: BLOQUEADOS (actívalos en Ajustes del teléfono)")},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text.toStdString());
        const QStringList report =
            describeFeedback(line.status, line.allowed, line.played).split(QLatin1Char('\n'));
        // Stops the test here if the line count is off, since the index below would otherwise
        // reach past the end.
        ASSERT_EQ(report.size(), 6);
        EXPECT_EQ(report[line.index], line.text);
    }
}

TEST(CueCheck, WithAChannelEveryCueSoundsOnceBeforeTheReport) {
    FakeClock clock;
    ScopedClock scoped(clock);
    ScopedFeedbackFakes fakes;
    fakes.channel->statusAnswer = QVariantMap{{QStringLiteral("loaded"), 5},
                                              {QStringLiteral("vibrator"), true},
                                              {QStringLiteral("ringer"), QStringLiteral("normal")},
                                              {QStringLiteral("mediaVolume"), 40}};
    // The cue is still requested and recorded but doesn't count as heard, so five are played and
    // the report says "sonaron 4".
    fakes.channel->silentSounds = {QStringLiteral("milestone")};
    // Started without awaiting, because the check waits on the fake clock between cues and would
    // never finish unless the loop below moved time on. Every poll adds 700 ms until the report is
    // ready.
    auto report = SharedFuture<QString>::start(runCueCheck());
    ASSERT_TRUE(runUntil([&] {
        clock.advance(std::chrono::milliseconds(700));
        return report.isReady();
    }));
    EXPECT_EQ(fakes.channel->played, (std::vector<QString>{"tap", "add", "success", "milestone", "error"}));
    EXPECT_TRUE(report.result().contains(QStringLiteral("Sonidos cargados: 5 de 5 · sonaron 4")));
}

TEST(CueCheck, WithoutAChannelNothingPlaysAndTheReportSaysWhy) {
    ScopedFeedbackFakes fakes;
    // The status request fails with this error, so the check ends before the first cue. No fake
    // clock is needed, as there are no pauses to step through.
    fakes.channel->statusError = std::make_exception_ptr(MissingChannelError(QStringLiteral("status")));
    const QString report = await(runCueCheck());
    EXPECT_TRUE(fakes.channel->played.empty());
    EXPECT_EQ(report, QStringLiteral("Canal nativo: NO disponible (sin canal nativo (¿solo Android?))."));
}

} // namespace
