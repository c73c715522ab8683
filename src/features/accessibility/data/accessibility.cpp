#include "features/accessibility/data/accessibility.h"

#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/accessibility/accessibility_keys.h"

#include <QLocale>

namespace verallo {

namespace {

constexpr Millis kBusinessAgeLimit{8000};
constexpr qint64 kMicrosPerDay = 86'400'000'000LL;
constexpr qint64 kNewBusinessDays = 14;

QCoro::Task<std::optional<QDateTime>> readCreatedAt(BackendClient* backend, QString businessId) {
    const Json row = co_await backend->from(QStringLiteral("businesses"))
                         .select(QStringLiteral("created_at"))
                         .eq(QStringLiteral("id"), sstr(businessId))
                         .single()
                         .timeout(kBusinessAgeLimit);
    if (!row.is_object() || !row.contains("created_at") || !row["created_at"].is_string())
        co_return std::nullopt;
    QDateTime at = QDateTime::fromString(qstr(row["created_at"].get<std::string>()), Qt::ISODateWithMs);
    if (!at.isValid())
        co_return std::nullopt;
    co_return at;
}

// The shortest decimal text, with ".0" for a whole number ("1.0", "1.15", "1.3").
QString scaleText(double scale) {
    QString text = QString::number(scale, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

double a11yScaleFrom(const std::optional<QString>& stored) {
    if (!stored)
        return 1.0;
    bool ok = false;
    const double value = stored->trimmed().toDouble(&ok);
    if (!ok)
        return 1.0;
    for (double step : {1.0, 1.15, 1.3})
        if (value == step)
            return step;
    return 1.0;
}

bool a11yContrastFrom(const std::optional<QString>& stored) {
    return stored == QStringLiteral("1");
}

AccessibilityController::AccessibilityController(std::shared_ptr<AppDatabase> database)
    : Notifier(AsyncValue<A11y>::loading()), m_database(std::move(database)) {
    load();
}

QCoro::Task<> AccessibilityController::load() {
    const auto alive = liveness();
    std::shared_ptr<AppDatabase> db = m_database;
    std::exception_ptr failure;
    A11y loaded;
    try {
        loaded.textScale = a11yScaleFrom(co_await db->getValue(kv::a11yTextScale.name()));
        loaded.highContrast = a11yContrastFrom(co_await db->getValue(kv::a11yHighContrast.name()));
    } catch (...) {
        failure = std::current_exception();
    }
    // A change made while loading is newer than what was read.
    if (alive.expired() || m_changed)
        co_return;
    setState(failure ? AsyncValue<A11y>::error(failure) : AsyncValue<A11y>::data(loaded));
}

QCoro::Task<> AccessibilityController::setScale(double scale) {
    const auto& current = state().valueOrNull();
    return save(A11y{scale, current ? current->highContrast : false});
}

QCoro::Task<> AccessibilityController::setContrast(bool on) {
    const auto& current = state().valueOrNull();
    return save(A11y{current ? current->textScale : 1.0, on});
}

QCoro::Task<> AccessibilityController::save(A11y value) {
    m_changed = true;
    setState(AsyncValue<A11y>::data(value));
    std::shared_ptr<AppDatabase> db = m_database;
    try {
        co_await db->setValue(kv::a11yTextScale.name(), scaleText(value.textScale));
        co_await db->setValue(kv::a11yHighContrast.name(),
                              value.highContrast ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (...) {
        // The choice holds for this run; only the next start misses it.
        qCWarning(lcDatabase).noquote()
            << "reading aids not stored:" << errorLogText(std::current_exception());
    }
}

const NotifierProvider<AccessibilityController> accessibilityProvider{
    "accessibility",
    [](Ref& ref) { return std::make_unique<AccessibilityController>(ref.watch(databaseProvider)); }};

QString uiModeKey(const QString& userId) {
    return kv::uiMode(userId).name();
}

QString firstRunKey(const QString& userId) {
    return kv::firstRunDone(userId).name();
}

UiModeController::UiModeController(Inputs inputs, std::shared_ptr<AppDatabase> database,
                                   BusinessCreatedAt createdAt)
    : Notifier(AsyncValue<QString>::loading()), m_inputs(std::move(inputs)), m_database(std::move(database)),
      m_createdAt(std::move(createdAt)) {
    if (!m_inputs.userId || !m_inputs.businessId)
        setState(AsyncValue<QString>::data(kFullMode));
    else
        evaluate();
}

UiModeController::UiModeController() : Notifier(AsyncValue<QString>::loading()) {}

QCoro::Task<> UiModeController::evaluate() {
    const auto alive = m_alive.watch();
    const Inputs inputs = m_inputs;
    std::shared_ptr<AppDatabase> db = m_database;
    BusinessCreatedAt createdAt = m_createdAt;
    const QString key = uiModeKey(*inputs.userId);
    QString mode = kFullMode;
    std::optional<QString> stored;
    try {
        stored = co_await db->getValue(key);
    } catch (...) {
        // Decided again below as for a first run.
        qCWarning(lcDatabase).noquote()
            << "interface mode unreadable:" << errorLogText(std::current_exception());
    }
    if (stored == kBasicMode || stored == kFullMode) {
        mode = *stored;
    } else if (!inputs.isAdmin) {
        mode = kBasicMode;
    } else {
        std::optional<QDateTime> created;
        try {
            created = co_await createdAt(*inputs.businessId);
        } catch (...) {
            // Unknown age: the full interface an admin of an older business has.
            qCInfo(lcNetwork).noquote() << "business age unknown:" << errorLogText(std::current_exception());
        }
        if (created) {
            const qint64 micros = created->msecsTo(appClock().now()) * 1000;
            if (micros / kMicrosPerDay < kNewBusinessDays) {
                mode = kBasicMode;
                try {
                    co_await db->setValue(key, kBasicMode);
                } catch (...) {
                    qCWarning(lcDatabase).noquote()
                        << "interface mode not stored:" << errorLogText(std::current_exception());
                }
            }
        }
    }
    if (alive.expired() || !state().isLoading())
        co_return;
    setState(AsyncValue<QString>::data(mode));
}

QCoro::Task<> UiModeController::set(QString mode) {
    if (!m_inputs.userId)
        co_return;
    const auto alive = m_alive.watch();
    std::shared_ptr<AppDatabase> db = m_database;
    const QString key = uiModeKey(*m_inputs.userId);
    try {
        co_await db->setValue(key, mode);
    } catch (...) {
        // The chosen mode holds for this run.
        qCWarning(lcDatabase).noquote()
            << "interface mode not stored:" << errorLogText(std::current_exception());
    }
    if (!alive.expired())
        setState(AsyncValue<QString>::data(mode));
}

const NotifierProvider<UiModeController> uiModeProvider{
    "uiMode", [](Ref& ref) -> std::unique_ptr<UiModeController> {
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        if (!userId)
            return std::make_unique<UiModeController>(UiModeController::Inputs{}, nullptr, nullptr);
        const auto membership = ref.watch(membershipProvider);
        if (membership.isLoading() && !membership.hasValue())
            return std::make_unique<UiModeController>();
        UiModeController::Inputs inputs;
        inputs.userId = userId;
        if (membership.hasValue() && membership.value()) {
            inputs.businessId = membership.value()->businessId();
            inputs.isAdmin = membership.value()->isAdmin();
        }
        BackendClient* backend = ref.watch(backendProvider);
        return std::make_unique<UiModeController>(
            inputs, ref.watch(databaseProvider),
            [backend](QString businessId) { return readCreatedAt(backend, std::move(businessId)); });
    }};

const Provider<bool> isBasicModeProvider{"isBasicMode", [](Ref& ref) {
                                             const auto mode = ref.watch(uiModeProvider);
                                             return !mode.isLoading() && mode.hasValue() &&
                                                    mode.value() == kBasicMode;
                                         }};

} // namespace verallo
