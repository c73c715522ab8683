#pragma once

#include "app/state/provider_watcher.h"
#include "features/shifts/data/shift_lists.h"

#include <QList>
#include <QWidget>

#include <map>
#include <optional>

class QCheckBox;
class QVBoxLayout;

namespace verallo {

class TeamSectionFlow;
class TextBlock;

// The administrator's part of the shift screen: "Equipo" with the two business switches (each showing the
// setting as read back, never moved before the server took it), then "Turnos recientes", each of which
// opens the summary of that shift.
class TeamSection : public QWidget {
    Q_OBJECT
public:
    explicit TeamSection(ProviderContainer& container, QWidget* parent = nullptr);

    TeamSectionFlow* flow() const { return m_flow; }
    QCheckBox* requireSwitch() const { return m_require; }
    QCheckBox* withdrawSwitch() const { return m_withdraw; }
    // The rows of the recent shifts, in order (the shift list's text when there are none).
    const QList<QWidget*>& shiftRows() const { return m_rows; }
    TextBlock* listNote() const { return m_note; }

    // Opens the summary of the shift of row `index`.
    void openShift(int index);

private:
    void refresh();
    void switchRequirement(bool value);
    void switchWithdraw(bool value);

    ProviderWatcher m_watch;
    TeamSectionFlow* m_flow;
    QCheckBox* m_require;
    QCheckBox* m_withdraw;
    QVBoxLayout* m_list;
    QWidget* m_loader;
    TextBlock* m_note;
    QList<QWidget*> m_rows;
    QList<ShiftEntry> m_entries;
    QList<QString> m_names;
    std::optional<QList<ShiftEntry>> m_shownEntries;
    int m_waitingShiftOps = 0;
    std::map<QString, QString> m_shownNames;
};

} // namespace verallo
