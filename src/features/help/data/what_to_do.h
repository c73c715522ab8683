#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

// An everyday job of the task picker, in the user's own words, with where it is done.
struct WhatToDoTask {
    VrIcon icon;
    ThemeColor::Role tint = nullptr;
    QString title;
    // The help topic whose steps the task's sheet shows; none for a task with steps of its own.
    std::optional<QString> topic;
    QString route;
    // A second place and its button's words ("Ver más" when the task names none).
    std::optional<QString> secondRoute;
    std::optional<QString> secondLabel;
    bool adminOnly = false;
    QStringList ownSteps;
};

// The thirteen jobs, in order.
const QList<WhatToDoTask>& whatToDoTasks();
// The jobs the role sees: every one for an administrator, the others' five otherwise, in order.
QList<WhatToDoTask> shownTasks(bool isAdmin);
// The steps the sheet shows: the task's own, else those of the help topic it names; none without either.
QStringList taskSteps(const WhatToDoTask& task);
// The words of the second button, when the task has a second place.
QString secondButtonLabel(const WhatToDoTask& task);

} // namespace verallo
