#pragma once

#include "app/theme/a11y.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace verallo {

class ProviderWatcher;

// What the root, the route table and the shell ask of the features, which they do not know: the features
// fill it once at start from their own folders. An empty slot does nothing.
struct AppHooks {
    using ContainerAction = std::function<void(ProviderContainer&)>;
    using ContainerTask = std::function<QCoro::Task<>(ProviderContainer&)>;

    // Whether the signed-in user runs the platform: the administration screens wait for it and a "no" sends
    // the user home. Without it nobody does.
    const FutureProvider<bool>* platformAdmin = nullptr;
    // The device's reading aids as the root watches them; nothing while they are not known.
    std::function<std::optional<A11y>(ProviderWatcher&)> readingAids;

    // The live figures, read again every 180 s in the foreground and at each return to it, in this order.
    std::vector<ContainerAction> refreshLive;
    // Run at each return to the foreground, before the live figures.
    std::vector<ContainerAction> resumed;
    // Run when the signed-in user changes: a sign-in, a sign-out or another user.
    std::vector<ContainerAction> userChanged;
    // Started without waiting whenever a user is signed in, at start too.
    std::vector<ContainerTask> signedIn;
    // Values the root keeps alive for the whole run.
    std::vector<std::function<void(ProviderWatcher&)>> keepAlive;

    // The first-run steps after the first membership of the run. The keys that mark the tutorial as done
    // and the setup flow as completed for a user id; without them the step is left out.
    std::function<QString(const QString& userId)> tutorialKey;
    std::function<QString(const QString& userId)> setupKey;
    // The tutorial route to open once per build and user, or nothing.
    std::function<QCoro::Task<std::optional<QString>>(ProviderContainer&)> tourRoute;
    // Starts the guided tour's unseen steps; given whether the tutorial is done.
    std::function<QCoro::Task<>(ProviderContainer&, bool tutorialDone)> startTour;
    // Opens the step-by-step help of `topic` over the page of `context` (an intro's "Ver paso a paso").
    std::function<void(QWidget* context, ProviderContainer&, const QString& topic)> helpTopic;

    // Started once per run after the first shell's first frame, with the shell (which may go at any wait).
    std::function<QCoro::Task<>(QPointer<QWidget> shell, ProviderContainer&)> afterFirstShellFrame;
};

} // namespace verallo
