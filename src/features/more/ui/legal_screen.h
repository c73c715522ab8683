#pragma once

#include "app/state/provider_watcher.h"
#include "core/state/state.h"

#include <QString>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace verallo {

class IconButton;
class Router;

// The legal documents among the application's resources.
inline const QString kPrivacyText = QStringLiteral(":/assets/legal/privacidad.md");
inline const QString kTermsText = QStringLiteral(":/assets/legal/terminos.md");

// The text of the resource named by the argument, read once and kept; an error when it cannot be read.
extern const Family<FutureProvider<QString>, QString> legalTextProvider;

// "/legal" (open without signing in) and "/mas/legal": "Privacidad y condiciones", the privacy policy and
// the terms of use in two tabs, each shown as plain, selectable text (a loader until it is read). The back
// arrow and the back key return to the page below, or to the start when there is none.
class LegalScreen : public QWidget {
    Q_OBJECT
public:
    // `router` is the one to go back through; when null, the router that shows the screen.
    LegalScreen(ProviderContainer& container, Router* router = nullptr, QWidget* parent = nullptr);

    QTabBar* tabs() const { return m_tabs; }
    IconButton* backButton() const { return m_back; }
    // The text shown in tab `index`; empty while it loads.
    QString shownText(int index) const;
    bool showsLoader(int index) const;
    void goBack();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    Router* m_router;
    IconButton* m_back = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QStackedWidget* m_documents[2] = {};
    QLabel* m_texts[2] = {};
    ProviderWatcher m_watch;
};

} // namespace verallo
