#pragma once

#include <QString>

namespace verallo {

class TestBackend;

// The platform's own procedures, for the people who run the service for every shop. Each `admin_*` one is
// refused (403 PLATFORM_ADMIN_REQUIRED) to anybody who is not a platform administrator (the table
// "platform_admins"), whatever their role in a shop; `is_platform_admin` tells any signed-in user whether
// they are one.
// - admin_overview: the platform's counts;
// - admin_list_reports / admin_resolve_report: the reports against public catalogues, dismissed, or resolved
//   by hiding or restoring the catalogue;
// - admin_list_businesses / admin_set_business_moderation: the shops, their catalogue hidden or shown again
//   (the shop's catalogue screen reads the state and the note);
// - admin_list_users / admin_set_user_suspended: the accounts, suspended or reactivated (never one's own,
//   CANNOT_SUSPEND_SELF);
// - admin_list_audit: what the administrators did, newest first; every action above leaves an entry;
// - admin_list_feedback: the users' comments, newest first, by kind, in pages;
// - admin_stats: the usage counters of the last 7, 30 or 90 UTC days (INVALID_PERIOD otherwise).
// A note is at most 300 characters (INVALID_NOTE).
void installPlatformProcedures(TestBackend& backend);

// Makes `userId` a platform administrator.
void addPlatformAdmin(TestBackend& backend, const QString& userId);

// What an account looks like to the platform: when it was made, when it last signed in. Without one the
// account's times are unknown (null).
void setAccountTimes(TestBackend& backend, const QString& userId, const QString& createdAt,
                     const QString& lastSignInAt);

// A report against the catalogue of `businessId`; gives its id.
QString addCatalogReport(TestBackend& backend, const QString& businessId, const char* reason,
                         const QString& detail, const QString& createdAt);

// Adds `n` to the usage counter `key` on the UTC day `day` ("yyyy-MM-dd").
void countUsage(TestBackend& backend, const QString& key, const QString& day, int n);

// The dev backend's platform: the demo owner runs it, two more shops with their owners (one reported, one
// closed), comments of every kind, the counters of the last 90 days and a few past actions.
void seedDemoPlatform(TestBackend& backend, const QString& ownerId);

} // namespace verallo
