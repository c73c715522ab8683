#pragma once

#include "app/state/provider_watcher.h"

#include <QString>
#include <QWidget>

#include <functional>

class QStackedWidget;

namespace verallo {

class HubPageBar;

// What the platform's screens show while they wait for their first answer: the medium loader in the middle.
QWidget* loaderPage();

// The frame of the platform administrators' screens: they show what they are for only once the server said
// that the signed-in user runs the platform. While it is asked, the screen's bar and the loader; to anybody
// else, a bar without a title and "Esta sección es solo para la administración de la plataforma."; the
// body, made the first time it may show, otherwise. The check only decides what is shown: the server refuses
// the platform's procedures to anybody else.
class PlatformAdminFrame : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Checking, Denied, Failed, Body };

    PlatformAdminFrame(ProviderContainer& container, QString title, std::function<QWidget*()> makeBody,
                       QWidget* parent = nullptr);

    Shown shown() const { return m_shown; }
    // Null until the body was made.
    QWidget* body() const { return m_body; }
    HubPageBar* bar() const;
    ProviderContainer& container() const { return m_watch.container(); }

protected:
    // Shows the state of the check; the screen calls it once it is built, since the body may be made at
    // once.
    void start() { refresh(); }

private:
    void refresh();

    ProviderWatcher m_watch;
    std::function<QWidget*()> m_makeBody;
    HubPageBar* m_titled;
    HubPageBar* m_untitled;
    QStackedWidget* m_pages;
    QWidget* m_checking;
    QWidget* m_denied;
    QWidget* m_failed;
    QWidget* m_body = nullptr;
    Shown m_shown = Shown::Checking;
};

} // namespace verallo
