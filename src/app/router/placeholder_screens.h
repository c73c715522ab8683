#pragma once

#include "app/router/route.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace verallo {

class ProviderContainer;

// Builds the screen of one route pattern for a match of it.
using ScreenBuilder = std::function<QWidget*(ProviderContainer& container, const RouteMatch& match)>;

// A plain page that names the location it stands for, for the screens not built yet. Outside the
// navigation shell it carries a way back ("Volver": the page below, else the start).
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(QString pattern, QString location, QWidget* parent = nullptr);
    const QString& pattern() const { return m_pattern; }
    // Null inside the shell, whose navigation is the way out.
    QWidget* backButton() const { return m_back; }

private:
    QString m_pattern;
    QWidget* m_back = nullptr;
};

// Every screen of the application by its full route pattern ("/productos/:id", "/mas/ajustes/:id"). A screen
// that is built replaces its placeholder entry here and nowhere else.
const std::vector<std::pair<QString, ScreenBuilder>>& screenTable();
// The builder of `pattern`; a placeholder when the table does not name it.
ScreenBuilder screenFor(const QString& pattern);
// The loading page: an empty page with a large loader in its centre.
QWidget* makeLoadingPage();

} // namespace verallo
