#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/settings_row.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace verallo {

class ThemedBody;

// One section of the settings ("/mas/ajustes/<id>"): the switches and links of the section `id`, most of them
// owned by other features. An id that is not a section says that the section no longer exists. The body is
// made again when the role changes; everything else follows its providers in place.
class SettingsSectionScreen : public HubPage {
    Q_OBJECT
public:
    SettingsSectionScreen(ProviderContainer& container, QString id, QWidget* parent = nullptr);

    const QString& sectionId() const { return m_id; }
    QWidget* body() const;

    // "Ayudas de cada pantalla": every screen introduction shows again.
    QCoro::Task<> showIntrosAgain();
    // "Asistente de primer uso": the wizard, then its state read again.
    QCoro::Task<> openWizard();

private:
    QWidget* build();
    void refresh();
    QList<QWidget*> accountGroups();
    QList<QWidget*> appearanceGroups();
    QList<QWidget*> noticeGroups();
    QList<QWidget*> printingGroups();
    QList<QWidget*> supportGroups(bool admin);
    QList<QWidget*> privacyGroups(bool admin);

    ProviderWatcher m_watch;
    QString m_id;
    ThemedBody* m_body;
    std::optional<bool> m_builtAdmin;
    QPointer<InfoRow> m_businessRow;
    QPointer<InfoRow> m_userRow;
    QPointer<SegmentedChoice> m_theme;
    QPointer<QCheckBox> m_haptics;
    QPointer<QCheckBox> m_sound;
    QPointer<QCheckBox> m_autoPrint;
    QPointer<SettingsRow> m_wizard;
    QPointer<QWidget> m_promptHolder;
};

} // namespace verallo
