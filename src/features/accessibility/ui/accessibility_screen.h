#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "app/ui/segmented_choice.h"

#include <QWidget>

class QCheckBox;

namespace verallo {

// "Letra y contraste": the text size and the high-contrast switch, with a preview of both, under the bar
// and the way back of every hub page.
class AccessibilityScreen : public HubPage {
    Q_OBJECT
public:
    explicit AccessibilityScreen(ProviderContainer& container, QWidget* parent = nullptr);

    SegmentedChoice* sizeChoice() const { return m_size; }
    QCheckBox* contrastSwitch() const { return m_contrast; }

private:
    void refresh();

    ProviderWatcher m_watch;
    SegmentedChoice* m_size = nullptr;
    QCheckBox* m_contrast = nullptr;
};

// "Sencillo" or "Completo": the working mode of the signed-in user.
class UiModeSwitch : public SegmentedChoice {
    Q_OBJECT
public:
    explicit UiModeSwitch(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void refresh();

    ProviderWatcher m_watch;
};

} // namespace verallo
