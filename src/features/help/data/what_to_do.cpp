/*
 * Builds the task picker's jobs once and answers which of them a role sees, which steps a job
 * shows and what its second button says. The table is the shared state: whatToDoTasks fills it on
 * first use and shownTasks copies the permitted jobs out of it. Steps come from the job itself or
 * from the help topic it names, so a topic id written here has to match one in the help topics.
 */
#include "features/help/data/what_to_do.h"

#include "features/help/data/help_topics.h"

namespace verallo {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

WhatToDoTask task(char32_t icon, ThemeColor::Role tint, const char* title, const char* topic,
                  const char* route, bool adminOnly) {
    WhatToDoTask made;
    made.icon = VrIcon{icon};
    made.tint = tint;
    made.title = s(title);
    // Without a topic the optional has to stay empty: s(nullptr) would put a null string in a
    // filled optional, and taskSteps would then look up a topic by that string.
    if (topic)
        made.topic = s(topic);
    made.route = s(route);
    made.adminOnly = adminOnly;
    return made;
}

QList<WhatToDoTask> buildTasks() {
    QList<WhatToDoTask> tasks;
    tasks << task(0xE01C, &AppColors::accent, "Quiero vender", "vender", "/venta", false)
          << task(0xE092, &AppColors::success, "Me llegó mercancía", "recibir", "/inventario/recibir", true)
          << task(0xE026, &AppColors::warning, "Alguien me debe", "cobrar-fiado", "/mas/por-cobrar", false);
    // task() has no parameter for a second place, so this job is completed in a variable first;
    // the list takes a copy, and fields set after the append would be lost.
    WhatToDoTask earned =
        task(0xE09A, &AppColors::success, "Quiero saber cuánto gané", "gastos", "/mas/gastos", true);
    earned.secondRoute = QStringLiteral("/mas/mi-dia");
    earned.secondLabel = s("Ver cómo va mi día");
    tasks << earned;
    tasks << task(0xE01D, &AppColors::accent, "Quiero saber cuánto vendí", "estadisticas",
                  "/mas/estadisticas", false)
          << task(0xE055, &AppColors::success, "Quiero contar lo que tengo", "conteo", "/inventario/conteo",
                  true)
          << task(0xE06E, &AppColors::accent, "Quiero agregar un producto", "crear-producto",
                  "/productos/nuevo", true)
          << task(0xE08C, &AppColors::warning, "Quiero cerrar mi caja", "cerrar-turno", "/mas/turno", false);
    WhatToDoTask pay =
        task(0xE05F, &AppColors::accent2, "Quiero pagarle a un empleado", nullptr, "/mas/comisiones", true);
    pay.ownSteps = {s("Abre «Salario y comisiones»."), s("Elige al vendedor y mira cuánto le toca cobrar."),
                    s("Págale y márcalo como pagado.")};
    tasks << pay;
    tasks << task(0xE090, &AppColors::danger, "Quiero subir precios porque subió el dólar",
                  "proteccion-precios", "/mas/precios", true)
          << task(0xE096, &AppColors::accent2, "Quiero invitar a un vendedor", "invitar", "/mas/usuarios",
                  true)
          << task(0xE092, &AppColors::success, "Quiero comprarle a un proveedor", "proveedores",
                  "/mas/proveedores", true)
          << task(0xE045, &AppColors::accent, "Tengo un problema", "soporte", "/mas/ayuda", false);
    return tasks;
}

} // namespace

const QList<WhatToDoTask>& whatToDoTasks() {
    static const QList<WhatToDoTask> tasks = buildTasks();
    return tasks;
}

QList<WhatToDoTask> shownTasks(bool isAdmin) {
    QList<WhatToDoTask> shown;
    for (const WhatToDoTask& each : whatToDoTasks())
        if (isAdmin || !each.adminOnly)
            shown << each;
    return shown;
}

QStringList taskSteps(const WhatToDoTask& task) {
    if (!task.ownSteps.isEmpty())
        return task.ownSteps;
    if (!task.topic)
        return {};
    const HelpTopic* topic = helpTopic(*task.topic);
    // An id that matches no topic gives an empty list, not an error, so a mistyped id shows up as
    // a job without steps.
    return topic ? topic->steps : QStringList();
}

QString secondButtonLabel(const WhatToDoTask& task) {
    // The fallback is returned for a job without a second route too, so the label alone doesn't
    // tell whether there is a second button.
    return task.secondLabel.value_or(QString::fromUtf8("Ver más"));
}

} // namespace verallo
