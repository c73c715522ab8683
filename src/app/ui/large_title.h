#pragma once

#include "app/ui/icon_button.h"

#include <QWidget>

namespace verallo {

class TextBlock;

// The big heading of a hub screen, up to two lines.
class LargeTitle : public QWidget {
    Q_OBJECT
public:
    explicit LargeTitle(QString title, QWidget* parent = nullptr);
    TextBlock* titleText() const { return m_text; }

private:
    TextBlock* m_text;
};

// The gear that opens the settings above the screen that holds it, so that going back returns there.
class SettingsGear : public IconButton {
    Q_OBJECT
public:
    static inline const QString kSettingsLocation = QStringLiteral("/mas/configuracion");

    explicit SettingsGear(QWidget* parent = nullptr);

private:
    void open();
};

} // namespace verallo
