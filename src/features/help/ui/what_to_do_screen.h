#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "features/help/data/what_to_do.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace verallo {

class KeyButton;
class KeyCard;
class SoftDialog;

// The sheet of one job: its icon and title, the numbered steps, "Hacerlo ahora" and, when the job has a
// second place, a second button. Each button closes the sheet and opens its place: "/venta" by switching to
// the sale tab, any other above the screen that opened the sheet.
class WhatToDoSheet : public QWidget {
    Q_OBJECT
public:
    WhatToDoSheet(SoftDialog& dialog, ProviderContainer& container, const WhatToDoTask& task,
                  QWidget* parent = nullptr);

    KeyButton* doButton() const { return m_do; }
    // Null without a second place.
    QPushButton* secondButton() const { return m_second; }

private:
    KeyButton* m_do;
    QPushButton* m_second = nullptr;
};

// Opens the sheet of `task` along the bottom of the window of `context` and gives it at once.
SoftDialog* showTask(QWidget* context, ProviderContainer& container, const WhatToDoTask& task);

// "/mas/que-hacer": "¿Qué quieres hacer?", one card per job the role sees; a card opens the job's sheet.
class WhatToDoScreen : public HubPage {
    Q_OBJECT
public:
    explicit WhatToDoScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The cards shown, in order, with their jobs.
    QList<KeyCard*> cards() const { return m_cards; }
    const QList<WhatToDoTask>& tasks() const { return m_tasks; }
    // Opens the sheet of the job shown at `index`.
    SoftDialog* openTask(int index);

private:
    void refresh();

    ProviderWatcher m_watch;
    QVBoxLayout* m_list;
    QPointer<QWidget> m_rows;
    QList<KeyCard*> m_cards;
    QList<WhatToDoTask> m_tasks;
    std::optional<bool> m_shownAdmin;
};

} // namespace verallo
