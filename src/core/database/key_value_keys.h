#pragma once

#include <QString>

// The keys of the key-value store, by owning feature. A name ending in a colon is a prefix to which the owner
// appends an id; the helpers build such keys. Each owner decides the format of its values.
namespace verallo::kv {

// Patterns of the bulk deletions (SQL LIKE: ASCII case is ignored and "_" matches any one character).
inline const QString introHiddenPattern = QStringLiteral("intro_hidden:%");
inline const QString cachePattern = QStringLiteral("cache:%");

// Sync service, product and rate refresh.
inline const QString lastSyncOk = QStringLiteral("last_sync_ok");
inline const QString rateStale = QStringLiteral("rate_stale");
inline const QString productsRefreshedAt = QStringLiteral("products_refreshed_at");
inline const QString productsSincePrefix = QStringLiteral("products_since:");
inline const QString productsFullAtPrefix = QStringLiteral("products_full_at:");
inline const QString tiers = QStringLiteral("tiers:v1");

// Offline cache.
inline const QString cachePrefix = QStringLiteral("cache:");

// Membership.
inline const QString membershipPrefix = QStringLiteral("membership:");

// Feedback cues; an underscore and the user id follow when a user is signed in.
inline const QString feedbackHaptics = QStringLiteral("feedback_haptics");
inline const QString feedbackSound = QStringLiteral("feedback_sound");

// Theme and screen introductions.
inline const QString themeMode = QStringLiteral("theme_mode");
inline const QString introHiddenPrefix = QStringLiteral("intro_hidden:");

// Products.
inline const QString categoriesPrefix = QStringLiteral("categories:");
inline const QString costMethodPrefix = QStringLiteral("cost_method:");

// Point of sale. The cart's and the printer's keys are their features' own.
inline const QString favProductsPrefix = QStringLiteral("fav_products:");
inline const QString saleTipsDonePrefix = QStringLiteral("sale_tips_done:");

// Inventory.
inline const QString receiveGoodsDraftPrefix = QStringLiteral("receive_goods_draft:");
inline const QString stockCountDraftPrefix = QStringLiteral("stock_count_draft:");

// Shifts and team.
inline const QString shiftPrefix = QStringLiteral("shift:");
inline const QString requireShiftPrefix = QStringLiteral("require_shift:");
inline const QString pendingInvite = QStringLiteral("pending_invite");
inline const QString pendingInviteName = QStringLiteral("pending_invite_name");
inline const QString salaryNotifiedPrefix = QStringLiteral("salary_notified:");

// Dashboard.
inline const QString firstStepsHidden = QStringLiteral("first_steps:hidden");
inline const QString firstStepsInvite = QStringLiteral("first_steps:invite");

// Account, onboarding, settings.
inline const QString rememberEmail = QStringLiteral("remember_email");
inline const QString rememberSession = QStringLiteral("remember_session");
inline const QString setupPrefix = QStringLiteral("setup_v1:");
inline const QString tutorialDonePrefix = QStringLiteral("tutorial_done:");
inline const QString reviewState = QStringLiteral("review_state");

// Notices, guidance, updates.
inline const QString avisosItemsPrefix = QStringLiteral("avisos:items:");
inline const QString avisosPrefsPrefix = QStringLiteral("avisos:prefs:");
inline const QString avisosMembersPrefix = QStringLiteral("avisos:members:");
inline const QString avisosRatePrefix = QStringLiteral("avisos:rate:");
inline const QString whatsNewSeenPrefix = QStringLiteral("whats_new_seen:");
inline const QString tourSeenPrefix = QStringLiteral("tour_seen:");
inline const QString tourBuildPrefix = QStringLiteral("tour_build:");
inline const QString uiModePrefix = QStringLiteral("ui_mode:");
inline const QString firstRunDonePrefix = QStringLiteral("first_run_done:");
inline const QString a11yTextScale = QStringLiteral("a11y_text_scale");
inline const QString a11yHighContrast = QStringLiteral("a11y_high_contrast");
inline const QString updatePending = QStringLiteral("update_pending");
inline const QString updateSnoozePrefix = QStringLiteral("update_snooze:");

inline QString productsSince(const QString& businessId) {
    return productsSincePrefix + businessId;
}
inline QString productsFullAt(const QString& businessId) {
    return productsFullAtPrefix + businessId;
}
inline QString cache(const QString& cacheKey) {
    return cachePrefix + cacheKey;
}
inline QString membership(const QString& userId) {
    return membershipPrefix + userId;
}
inline QString feedbackHapticsFor(const QString& userId) {
    return feedbackHaptics + '_' + userId;
}
inline QString feedbackSoundFor(const QString& userId) {
    return feedbackSound + '_' + userId;
}
inline QString introHidden(const QString& screen) {
    return introHiddenPrefix + screen;
}
inline QString categories(const QString& businessId) {
    return categoriesPrefix + businessId;
}
inline QString costMethod(const QString& businessId) {
    return costMethodPrefix + businessId;
}
inline QString favProducts(const QString& businessId) {
    return favProductsPrefix + businessId;
}
inline QString saleTipsDone(const QString& userId) {
    return saleTipsDonePrefix + userId;
}
inline QString receiveGoodsDraft(const QString& businessId) {
    return receiveGoodsDraftPrefix + businessId;
}
inline QString stockCountDraft(const QString& businessId) {
    return stockCountDraftPrefix + businessId;
}
inline QString shift(const QString& businessId, const QString& userId) {
    return shiftPrefix + businessId + ':' + userId;
}
inline QString requireShift(const QString& businessId) {
    return requireShiftPrefix + businessId;
}
inline QString salaryNotified(const QString& businessId, const QString& memberId,
                              const QString& nextPayDate) {
    return salaryNotifiedPrefix + businessId + ':' + memberId + ':' + nextPayDate;
}
inline QString setup(const QString& userId) {
    return setupPrefix + userId;
}
inline QString tutorialDone(const QString& userId, const QString& tutorial = {}) {
    return tutorialDonePrefix + userId + (tutorial.isEmpty() ? QString() : ':' + tutorial);
}
inline QString avisosItems(const QString& userId) {
    return avisosItemsPrefix + userId;
}
inline QString avisosPrefs(const QString& userId) {
    return avisosPrefsPrefix + userId;
}
inline QString avisosMembers(const QString& businessId, const QString& userId) {
    return avisosMembersPrefix + businessId + ':' + userId;
}
inline QString avisosRate(const QString& businessId) {
    return avisosRatePrefix + businessId;
}
// `userId` empty: nobody signed in ("anon").
inline QString whatsNewSeen(const QString& userId) {
    return whatsNewSeenPrefix + (userId.isEmpty() ? QStringLiteral("anon") : userId);
}
inline QString tourSeen(const QString& userId) {
    return tourSeenPrefix + userId;
}
inline QString tourBuild(const QString& userId) {
    return tourBuildPrefix + userId;
}
inline QString uiMode(const QString& userId) {
    return uiModePrefix + userId;
}
inline QString firstRunDone(const QString& userId) {
    return firstRunDonePrefix + userId;
}
inline QString updateSnooze(const QString& build) {
    return updateSnoozePrefix + build;
}

} // namespace verallo::kv
