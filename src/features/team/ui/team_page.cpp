#include "features/team/ui/team_page.h"

#include "app/ui/icon_button.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "features/more/ui/hub_page_bar.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kRefresh{0xE5D5};

// F5 on the page reads it again.
class ReloadKey : public QObject {
public:
    ReloadKey(QWidget* page, std::function<void()> reload) : QObject(page), m_reload(std::move(reload)) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
            m_reload();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_reload;
};

} // namespace

QVBoxLayout* frameTeamPage(QWidget* page, ProviderContainer& container, const QString& title, int width,
                           std::function<void()> reload) {
    auto* button = new IconButton(kRefresh, 24, QStringLiteral("Actualizar"));
    button->setObjectName(QStringLiteral("refresh"));
    button->setFixedSize(44, 44);
    QObject::connect(button, &QToolButton::clicked, page, [reload] { reload(); });
    new ReloadKey(page, reload);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new HubPageBar(container, title, {button}));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addWidget(new VrColumn(verticalScroll(body), width), 1);
    return column;
}

} // namespace verallo
