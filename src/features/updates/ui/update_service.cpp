#include "features/updates/ui/update_service.h"

#include "app/messages/message_bar.h"
#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "core/config/env.h"
#include "core/errors.h"
#include "core/logging/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

UpdateService* s_override = nullptr;

// Wide enough for a version line, narrow enough for a 420 px window.
constexpr int kCardWidth = 372;
constexpr VrIcon kUpToDateIcon{0xE022};

// A dialog that only informs: an optional icon, a title, a text and "Cerrar".
void showInfo(QWidget* context, const QString& title, const QString& text, VrIcon icon = {}) {
    openSoftDialog(context, [title, text, icon](SoftDialog& dialog) -> QWidget* {
        const AppTextTheme theme = appTextTheme();
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kCardWidth, column);
        card->setObjectName(QStringLiteral("updateInfo"));
        if (!icon.isNull()) {
            auto* glyph = new QLabel(icon.text());
            setTextStyle(glyph, VrIcons::font(40), AppColors::success());
            column->addWidget(glyph);
        }
        QLabel* heading = plainLabel(title, theme.titleLarge);
        heading->setAccessibleName(title);
        column->addWidget(heading);
        TextStyle body = theme.bodyMedium;
        body.color = AppColors::secondaryLabel();
        column->addWidget(plainLabel(text, body));
        column->addSpacing(8);
        auto* close = new QPushButton(QStringLiteral("Cerrar"));
        close->setObjectName(QStringLiteral("close"));
        close->setProperty("variant", QStringLiteral("text"));
        close->setDefault(true);
        column->addWidget(close, 0, Qt::AlignRight);
        QObject::connect(close, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
        return card;
    });
}

} // namespace

QCoro::Task<std::optional<QString>> NoUpdateService::finishPendingUpdate(AppDatabase*) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<LatestRelease>> NoUpdateService::fetchLatest() {
    co_return LatestRelease{Env::buildNumber(), Env::version(), std::nullopt};
}

QCoro::Task<std::optional<AppUpdate>> NoUpdateService::checkForUpdate() {
    co_return std::nullopt;
}

QCoro::Task<bool> NoUpdateService::isSnoozed(AppDatabase*, int) {
    co_return false;
}

void NoUpdateService::promptUpdate(QWidget*, const AppUpdate&, AppDatabase*) {}

UpdateService& updateService() {
    static NoUpdateService platform;
    return s_override ? *s_override : platform;
}

void setUpdateService(UpdateService* service) {
    s_override = service;
}

QCoro::Task<void> offerUpdate(QPointer<QWidget> context, AppDatabase* database) {
    UpdateService& service = updateService();
    const std::optional<AppUpdate> update = co_await service.checkForUpdate();
    if (!update || !context)
        co_return;
    if (!update->mandatory && co_await service.isSnoozed(database, update->buildNumber))
        co_return;
    if (context)
        service.promptUpdate(context, *update, database);
}

QCoro::Task<void> reportAndOfferUpdate(QPointer<QWidget> shell, std::shared_ptr<AppDatabase> database,
                                       std::function<void(QWidget*, const QString&)> showMessage) {
    UpdateService& service = updateService();
    std::exception_ptr failure;
    try {
        const std::optional<QString> installed = co_await service.finishPendingUpdate(database.get());
        if (installed && shell && showMessage)
            showMessage(shell, QStringLiteral("Verallo se actualizó a la versión ") + *installed);
        co_await offerUpdate(shell, database.get());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qCWarning(lcNetwork).noquote() << "update check failed:" << errorLogText(failure);
}

QCoro::Task<void> checkNow(QWidget* contextArg, AppDatabase* database) {
    QPointer<QWidget> context(contextArg);
    UpdateService& service = updateService();
    showMessage(context, QStringLiteral("Buscando actualizaciones…"));
    std::optional<LatestRelease> latest;
    try {
        latest = co_await service.fetchLatest();
    } catch (...) {
        // An unreadable release server reads as no answer.
        qCWarning(lcNetwork).noquote() << "update check failed:" << errorLogText(std::current_exception());
        latest.reset();
    }
    if (!context)
        co_return;
    if (auto* bars = MessageBarManager::forContext(context))
        bars->closeCurrent();
    if (!latest) {
        showInfo(context, QStringLiteral("No se pudo consultar"),
                 QStringLiteral("Revisa la conexión a internet e inténtalo de nuevo."));
    } else if (latest->update) {
        service.promptUpdate(context, *latest->update, database);
    } else {
        showInfo(context, QStringLiteral("Estás al día"),
                 // One pass, so a version text holding "%" stays as published.
                 QStringLiteral("Versión instalada: %1 (build %2)\nÚltima publicada: %3 (build %4)")
                     .arg(Env::version(), QString::number(Env::buildNumber()), latest->version,
                          QString::number(latest->buildNumber)),
                 kUpToDateIcon);
    }
}

} // namespace verallo
