#pragma once

#include "app/state/provider_watcher.h"
#include "features/notices/data/notice_types.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <map>
#include <optional>

class QCheckBox;
class QVBoxLayout;

namespace verallo {

class GroupedSection;
class TextBlock;

// The notice settings: a switch per kind the user may see (does it also ring as a system notification?), and
// the quiet hours ("No molestar de noche", then "Desde" and "Hasta" while on). It shows the defaults while
// the preferences load, and its switches work then too. A block of the settings screen; it has no bar of its
// own.
class NoticeSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit NoticeSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);

    // The kinds' switches in order.
    QList<QCheckBox*> kindSwitches() const;
    QCheckBox* switchOf(NoticeType type) const;
    QCheckBox* quietSwitch() const { return m_quiet; }
    QWidget* fromRow() const { return m_from; }
    QWidget* toRow() const { return m_to; }
    QString fromText() const;
    QString toText() const;

    // The time picker of the start (`from`) or the end of the quiet hours; saves the time picked.
    QCoro::Task<> pick(bool from);

private:
    void refresh();
    void buildKinds(bool isAdmin);

    ProviderWatcher m_watch;
    QVBoxLayout* m_kindsHolder;
    GroupedSection* m_kinds = nullptr;
    GroupedSection* m_quietGroup = nullptr;
    std::optional<bool> m_builtFor;
    std::map<NoticeType, QCheckBox*> m_switches;
    QList<NoticeType> m_order;
    QCheckBox* m_quiet;
    QWidget* m_from;
    QWidget* m_to;
    TextBlock* m_fromValue;
    TextBlock* m_toValue;
};

} // namespace verallo
