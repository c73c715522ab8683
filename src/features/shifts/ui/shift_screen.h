#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"

class QVBoxLayout;

namespace verallo {

class IconButton;
class OpenCard;
class StartCard;
class TeamSection;

// "Turno y caja": where every member opens and closes their own cash shift. Under the intro, one card that
// follows the shift (loading, failed, the start card, the open shift's card) and, for an administrator, the
// team section. "Actualizar" (or F5) reads the shift and the recent shifts again without waiting for them.
class ShiftScreen : public HubPage {
    Q_OBJECT
public:
    explicit ShiftScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The card shown now; each null while another face is up.
    StartCard* startCard() const { return m_start; }
    OpenCard* openCard() const { return m_open; }
    QWidget* loader() const { return m_loader; }
    QWidget* failure() const { return m_failure; }
    TeamSection* teamSection() const { return m_team; }
    IconButton* refreshButton() const { return m_refresh; }

    void refreshData();

private:
    void refresh();
    void showFace(QWidget* face);

    ProviderWatcher m_watch;
    QVBoxLayout* m_cardHolder;
    QVBoxLayout* m_teamHolder;
    IconButton* m_refresh;
    QWidget* m_intro = nullptr;
    QWidget* m_face = nullptr;
    StartCard* m_start = nullptr;
    OpenCard* m_open = nullptr;
    QWidget* m_loader = nullptr;
    QWidget* m_failure = nullptr;
    QString m_failureText;
    TeamSection* m_team = nullptr;
};

} // namespace verallo
