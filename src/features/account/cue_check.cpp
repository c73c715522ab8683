#include "features/account/cue_check.h"

#include "core/notifications/system_notifier.h"

#include <QStringList>

namespace verallo {

namespace {

QString ringerText(const QString& mode) {
    if (mode == QLatin1String("vibrate"))
        return QString::fromUtf8("solo vibración (los sonidos no suenan)");
    if (mode == QLatin1String("silent"))
        return QStringLiteral("silencio (los sonidos no suenan)");
    return mode;
}

QString volumeText(int volume) {
    if (volume < 0)
        return QStringLiteral("desconocido");
    QString text = QString::number(volume) + QLatin1Char('%');
    if (volume == 0)
        text += QString::fromUtf8(" (está a cero: súbelo)");
    return text;
}

} // namespace

QString describeFeedback(const FeedbackStatus& status, bool notificationsAllowed, std::optional<int> played) {
    if (!status.channelAvailable)
        return QStringLiteral("Canal nativo: NO disponible (") +
               status.error.value_or(QStringLiteral("sin detalle")) + QStringLiteral(").");
    QString sounds =
        QStringLiteral("Sonidos cargados: ") + QString::number(status.soundsLoaded) + QStringLiteral(" de 5");
    if (played)
        sounds += QString::fromUtf8(" · sonaron ") + QString::number(*played);
    return QStringList{
        QStringLiteral("Canal nativo: disponible"),
        sounds,
        QString::fromUtf8("Vibración: ") +
            (status.vibrator ? QStringLiteral("disponible")
                             : QString::fromUtf8("NO detectado (no disponible en este teléfono)")),
        QString::fromUtf8("Timbre del teléfono: ") + ringerText(status.ringerMode),
        QStringLiteral("Volumen multimedia: ") + volumeText(status.mediaVolume),
        QStringLiteral("Avisos del sistema: ") +
            (notificationsAllowed ? QStringLiteral("permitidos")
                                  : QString::fromUtf8("BLOQUEADOS (actívalos en Ajustes del teléfono)")),
    }
        .join(QLatin1Char('\n'));
}

QCoro::Task<QString> runCueCheck() {
    const FeedbackStatus before = co_await Feedback::status();
    std::optional<int> played;
    if (before.channelAvailable)
        played = co_await Feedback::demo();
    const FeedbackStatus after = co_await Feedback::status();
    const bool allowed = co_await SystemNotifier::instance().notificationsAllowed();
    co_return describeFeedback(after, allowed, played);
}

} // namespace verallo
