#pragma once

#include "app/router/router.h"
#include "app/shell/shell.h"
#include "app/ui/reduced_motion.h"
#include "support/fake_update_service.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace verallo::test {

// A running shell over the application's six branches, each showing a placeholder page with a text field
// ("field") and, in "/productos", a product form child (":id").
class ShellHarness {
public:
    explicit ShellHarness(QSize size = {1280, 800}, QString initial = QStringLiteral("/inicio"));
    ~ShellHarness();

    Router& router() { return *m_router; }
    Shell& shell() { return *m_shell; }
    QWidget* window() { return m_router.get(); }
    void resize(QSize size);
    // The shown page's text field.
    QWidget* field();
    // Focuses the shown page's text field, or the shell.
    void focusField();
    void focusShell();
    // The widget holding the window's focus (where a key press goes).
    QWidget* focused();
    QString location() const { return m_router->currentLocation(); }
    // Texts shown through the message bar.
    QStringList messages;

private:
    std::unique_ptr<Router> m_router;
    Shell* m_shell = nullptr;
};

} // namespace verallo::test
