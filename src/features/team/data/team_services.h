#pragma once

#include "core/state/state.h"

#include <QCoroTask>

#include <memory>

namespace verallo {

class AppDatabase;
class BackendClient;

// Joins the business of the invitation kept under "pending_invite" once a user is signed in; clears the
// code when it was used or refused as invalid, keeps it for the next try otherwise. Never raises.
QCoro::Task<> redeemPendingInvite(ProviderContainer& container);

// Keeps the salary reminder checks of the business running while watched.
extern const Provider<bool> salaryReminderProvider;

} // namespace verallo
