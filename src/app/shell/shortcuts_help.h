#pragma once

#include <QCoroTask>
#include <QWidget>

namespace verallo {

class SoftDialog;

// A key combination drawn as a key cap.
class KeyCap : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 104;

    explicit KeyCap(QString keys, QWidget* parent = nullptr);
    QString keys() const { return m_keys; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont capFont() const;
    QString m_keys;
};

// What the shortcuts help shows: the note and the sections with their key caps, 420 px wide.
QWidget* buildShortcutsHelpContent();

// Opens the help dialog over `context` and gives it back at once.
SoftDialog* openShortcutsHelp(QWidget* context);

// Opens the help dialog and completes when it is closed.
QCoro::Task<> showShortcutsHelp(QWidget* context);

} // namespace verallo
