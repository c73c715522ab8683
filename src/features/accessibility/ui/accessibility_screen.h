#pragma once

#include "app/state/provider_watcher.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

namespace verallo {

// A row of mutually exclusive choices spanning the width; exactly one is selected, without a check mark.
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    SegmentedChoice(const QStringList& labels, QWidget* parent = nullptr);
    void setSelected(int index);
    int selected() const;
    QAbstractButton* segment(int index) const;

signals:
    void chosen(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QButtonGroup* m_group = nullptr;
    bool m_restyling = false;
};

// "Letra y contraste": the text size and the high-contrast switch, with a preview of both.
class AccessibilityScreen : public QWidget {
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
