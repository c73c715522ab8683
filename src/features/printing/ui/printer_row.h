#pragma once

#include "app/theme/fonts.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace verallo {

class TextBlock;
class VeralloLoader;

// A row of the printer screen: a tinted icon, a title, an optional subtitle and, at its end, a check mark
// or, while busy, a loader. A tap runs its action unless it is busy.
class PrinterRow : public QWidget {
    Q_OBJECT
public:
    PrinterRow(VrIcon icon, QString title, QString subtitle = {}, std::function<void()> onTap = {},
               QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    std::function<void()> m_onTap;
    TextBlock* m_title;
    TextBlock* m_subtitle;
    QLabel* m_check;
    VeralloLoader* m_loader;
    bool m_checked = false;
    bool m_busy = false;
};

} // namespace verallo
