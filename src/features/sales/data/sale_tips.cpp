/*
 * Runs the tips as a small state machine over m_step. maybeShow() starts it at 0 once the user's
 * mark is found missing and has been written, advance() moves it on or back to -1, and changed()
 * tells the view to read step() again. The static functions give the words and place of a step.
 */
#include "features/sales/data/sale_tips.h"

#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/sales/data/sale_keys.h"

#include <QPointer>

namespace verallo {

SaleTipsFlow::SaleTipsFlow(ProviderContainer& container, std::shared_ptr<AppDatabase> database,
                           QObject* parent)
    : QObject(parent), m_container(container), m_db(std::move(database)) {}

QCoro::Task<> SaleTipsFlow::maybeShow() {
    const std::optional<QString> userId = m_container.read(currentUserIdProvider);
    if (!userId)
        co_return;
    // The object may be destroyed during an await, so no member is touched after one without
    // asking this pointer first.
    QPointer<SaleTipsFlow> alive(this);
    const QString key = kv::saleTipsDone(*userId).name();
    // The screen may close while the mark is read: the write goes on without it.
    const std::shared_ptr<AppDatabase> db = m_db;
    try {
        // Gone during the read, the object leaves no mark and the tips can still come another
        // time.
        if (co_await db->getValue(key) || !alive)
            co_return;
        co_await db->setValue(key, QStringLiteral("done"));
    } catch (...) {
        // Without the mark the tips would show again and again: not this time either.
        qCWarning(lcDatabase) << "The sale tips mark could not be kept:"
                              << errorLogText(std::current_exception());
        co_return;
    }
    if (!alive)
        co_return;
    m_step = 0;
    emit changed();
}

void SaleTipsFlow::advance() {
    if (m_step < 0)
        return;
    // With three tips a tap goes 0, 1, 2 and then -1; a tap while none shows is ignored above and
    // emits nothing.
    m_step = m_step + 1 < kCount ? m_step + 1 : -1;
    emit changed();
}

QString SaleTipsFlow::text(int step) {
    switch (step) {
    case 0:
        return QStringLiteral("Toca un producto para venderlo");
    case 1:
        return QStringLiteral("Arriba: tus más vendidos con un toque, y «Repetir última»");
    case 2:
        return QStringLiteral("Aquí cobras: aparece al añadir productos");
    default:
        return {};
    }
}

QString SaleTipsFlow::hint(int step) {
    // Steps count from 0 and the text from 1: step 0 gives "(1/3)", and step 2, the last, gets the
    // closing text.
    if (step + 1 < kCount)
        return QStringLiteral("Toca para seguir (%1/%2)").arg(step + 1).arg(kCount);
    return QStringLiteral("Toca para cerrar");
}

qreal SaleTipsFlow::position(int step) {
    switch (step) {
    case 0:
        return -0.15;
    case 1:
        return -0.75;
    default:
        return 0.8;
    }
}

} // namespace verallo
