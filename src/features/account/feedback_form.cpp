#include "features/account/feedback_form.h"

#include "core/analytics/analytics.h"
#include "core/backend/backend_client.h"
#include "core/config/env.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"

#include <algorithm>

namespace verallo {

const QList<FeedbackKind>& feedbackKinds() {
    static const QList<FeedbackKind> kinds{{QStringLiteral("idea"), QStringLiteral("Una idea")},
                                           {QStringLiteral("error"), QStringLiteral("Un error")},
                                           {QStringLiteral("otro"), QStringLiteral("Otra cosa")}};
    return kinds;
}

std::optional<QString> feedbackError(const QString& kind, const QString& text) {
    const bool known = std::any_of(feedbackKinds().begin(), feedbackKinds().end(),
                                   [&kind](const FeedbackKind& each) { return each.code == kind; });
    if (!known)
        return QString::fromUtf8("Elige qué tipo de comentario es.");
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Escribe tu comentario.");
    if (trimmed.size() > kFeedbackLimit)
        return QStringLiteral("El comentario es demasiado largo (máximo 2000 letras).");
    return std::nullopt;
}

QString feedbackFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PostgrestException& refusal) {
        if (refusal.message() == QLatin1String("RATE_LIMITED"))
            return QString::fromUtf8("Has enviado muchos comentarios. Inténtalo más tarde.");
        return QString::fromUtf8("No pude enviarlo. Inténtalo otra vez.");
    } catch (...) {
        return QString::fromUtf8(
            "Sin conexión: no se envió. Tu texto sigue aquí; inténtalo cuando tengas internet.");
    }
}

FeedbackFormFlow::FeedbackFormFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

void FeedbackFormFlow::setKind(const QString& kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_sent = false;
    emit changed();
}

void FeedbackFormFlow::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_sent = false;
    m_error.reset();
    emit changed();
}

QCoro::Task<> FeedbackFormFlow::send() {
    if (m_busy)
        co_return;
    if (const std::optional<QString> problem = feedbackError(m_kind, m_text)) {
        m_error = problem;
        emit changed();
        co_return;
    }
    m_busy = true;
    m_error.reset();
    emit changed();
    const AliveToken::Watch alive = m_alive.watch();
    const Json params{{"p_kind", sstr(m_kind)},
                      {"p_message", sstr(m_text.trimmed())},
                      {"p_app_version", sstr(Env::version())}};
    std::exception_ptr failure;
    try {
        BackendClient* backend = m_container.read(backendProvider);
        co_await backend->rpc(QStringLiteral("send_feedback"), params).timeout(kSendFeedbackLimit);
        Analytics::instance().track(QStringLiteral("app:feedback"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return;
    if (failure) {
        qCInfo(lcNetwork).noquote() << "feedback not sent:" << errorLogText(failure);
        m_error = feedbackFailureText(failure);
    } else {
        m_text.clear();
        m_sent = true;
        emit textCleared();
    }
    m_busy = false;
    emit changed();
}

} // namespace verallo
