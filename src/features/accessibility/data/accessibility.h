#pragma once

#include "app/theme/a11y.h"
#include "core/async/alive_token.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;

// The scale that "a11y_text_scale" holds: one of the three steps, anything else reads as 1.0.
double a11yScaleFrom(const std::optional<QString>& stored);
// Only "1" turns high contrast on.
bool a11yContrastFrom(const std::optional<QString>& stored);

// Loads the device's settings and keeps them; a change is seen everywhere before it is stored. The same for
// every user of the device.
class AccessibilityController : public Notifier<AsyncValue<A11y>> {
public:
    explicit AccessibilityController(std::shared_ptr<AppDatabase> database);

    // Complete once stored (or once the storage failed: the change then lasts for this run).
    QCoro::Task<> setScale(double scale);
    QCoro::Task<> setContrast(bool on);

private:
    QCoro::Task<> load();
    QCoro::Task<> save(A11y value);

    std::shared_ptr<AppDatabase> m_database;
    bool m_changed = false;
};

extern const NotifierProvider<AccessibilityController> accessibilityProvider;

// "basic" (only the everyday functions) or "full".
inline const QString kBasicMode = QStringLiteral("basic");
inline const QString kFullMode = QStringLiteral("full");

QString uiModeKey(const QString& userId);
QString firstRunKey(const QString& userId);

// When the business was created; nothing when it cannot be told. Raises on a failed read.
using BusinessCreatedAt = std::function<QCoro::Task<std::optional<QDateTime>>(QString businessId)>;

// The per-user working mode: the stored choice, else "basic" for a seller and for the owner of a business
// younger than 14 whole days (then kept), else "full". "full" without a user or a membership.
class UiModeController : public Notifier<AsyncValue<QString>> {
public:
    struct Inputs {
        std::optional<QString> userId;
        // Nothing when the user belongs to no business.
        std::optional<QString> businessId;
        bool isAdmin = false;
    };

    UiModeController(Inputs inputs, std::shared_ptr<AppDatabase> database, BusinessCreatedAt createdAt);
    // Stays loading (the membership is still being read).
    UiModeController();

    // Stores `mode` for the signed-in user and publishes it; nothing while signed out.
    QCoro::Task<> set(QString mode);

private:
    QCoro::Task<> evaluate();

    Inputs m_inputs;
    std::shared_ptr<AppDatabase> m_database;
    BusinessCreatedAt m_createdAt;
    AliveToken m_alive;
};

extern const NotifierProvider<UiModeController> uiModeProvider;
// True exactly when the mode is known and "basic".
extern const Provider<bool> isBasicModeProvider;

} // namespace verallo
