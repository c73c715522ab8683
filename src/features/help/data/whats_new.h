#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace verallo {

// A feature a release brought: what it is, where it lives ("Mi negocio → Clientes") and the place "Llévame"
// opens.
struct WhatsNewItem {
    VrIcon icon;
    ThemeColor::Role tint = nullptr;
    QString title;
    QString body;
    QString where;
    QString route;
    bool adminOnly = false;
};

using WhatsNewVersion = std::pair<QString, QList<WhatsNewItem>>;

// The version this program is, the last that what's new lists; and the one a user without a record is taken
// to have seen.
QString whatsNewCurrentVersion();
inline const QString kWhatsNewAssumedSeen = QStringLiteral("0.9.0");

// The releases with their features, newest first, in the order they are told.
const QList<WhatsNewVersion>& whatsNew();
// The items of `version`; none for a version not listed.
QList<WhatsNewItem> whatsNewItems(const QString& version);

// Up to three numbers of a version text, split at ".", "+", "-" and spaces; a piece that is not a number
// counts as 0.
QList<int> versionParts(const QString& version);
// Whether `a` is a later version than `b`, position by position (a missing one counts as 0).
bool isNewerVersion(const QString& a, const QString& b);

// The listed versions newer than `seen` (or than the assumed one without a record) and not newer than this
// program, newest first.
QStringList pendingVersions(const std::optional<QString>& seen);
// Every listed version not newer than this program, newest first.
QStringList historyVersions();

// The record of the last version shown to `userId` ("anon" without one).
QString whatsNewSeenKey(const std::optional<QString>& userId);
// Records this program's version as seen by the signed-in user.
QCoro::Task<> markWhatsNewSeen(ProviderContainer& container);

} // namespace verallo
