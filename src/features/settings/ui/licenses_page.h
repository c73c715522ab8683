#pragma once

#include <QWidget>

namespace verallo {

class HubPageBar;
class SoftDialog;

// "Licencias de software": the program's name and version, then every third-party licence it carries, each
// folded under its package's name. Shown over the whole window; its bar's arrow and Esc close it.
class LicensesPage : public QWidget {
    Q_OBJECT
public:
    explicit LicensesPage(SoftDialog& dialog, QWidget* parent = nullptr);

    HubPageBar* bar() const { return m_bar; }
    // The packages listed, in order.
    QStringList packages() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HubPageBar* m_bar;
    QStringList m_packages;
};

// Opens the licence page over the window of `context`.
SoftDialog* openLicensesPage(QWidget* context);

} // namespace verallo
