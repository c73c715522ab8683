/*
 * Builds the scaffold of a page: the constructor turns the spec into a bar and an optional refresh
 * shortcut, and bodies are added under the bar afterwards. The bar enters the vertical layout
 * first, so bodies stack below it in the order of the calls. Going back has a single path, the
 * click of the bar's back button, which the keyboard uses too.
 */
#include "app/ui/hub_page.h"

#include "app/state/intro_store.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/padded.h"
#include "app/ui/screen_intro.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kRefresh{0xE5D5};

} // namespace

HubPageButton refreshBarButton(std::function<void()> onPressed, int side) {
    return {kRefresh, QStringLiteral("Actualizar"), QStringLiteral("refresh"), std::move(onPressed), side};
}

QPushButton* textBarAction(const QString& label, const QString& name) {
    auto* button = new QPushButton(label);
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

HubPage::HubPage(ProviderContainer& container, HubPageSpec spec, QWidget* parent)
    : QWidget(parent), m_container(container), m_layout(new QVBoxLayout(this)), m_actions(spec.actions) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The member took its own copy of these pointers for barAction(), so this list can be moved
    // from and grown with the icon buttons without changing what that method returns.
    std::vector<QWidget*> actions = std::move(spec.actions);
    for (HubPageButton& given : spec.buttons) {
        auto* button = new IconButton(given.icon, 24, given.label);
        if (!given.name.isEmpty())
            button->setObjectName(given.name);
        button->setFixedSize(given.side, given.side);
        if (given.onPressed)
            connect(button, &QToolButton::clicked, this, std::move(given.onPressed));
        m_buttons.push_back(button);
        actions.push_back(button);
    }
    m_bar = spec.onBack ? new HubPageBar(std::move(spec.title), std::move(spec.onBack), std::move(actions))
                        : new HubPageBar(container, std::move(spec.title), std::move(actions));
    m_layout->addWidget(m_bar);
    if (spec.onRefresh) {
        // With the default window context the shortcut works wherever the focus is in the window,
        // but only while the page is visible.
        auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
        connect(shortcut, &QShortcut::activated, this, std::move(spec.onRefresh));
    }
}

void HubPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        // click() runs the handlers before it returns and they may close the page, so nothing
        // touches the page or the event afterwards.
        m_bar->backButton()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

QVBoxLayout* HubPage::scrollingColumn(int maxWidth, QMargins margins) {
    // The layout goes back to the caller empty, to be filled later; it belongs to `content` and
    // lives no longer than that widget.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    addBody(scrollingColumnOf(content, maxWidth));
    return column;
}

void HubPage::addBody(QWidget* body, int stretch) {
    m_layout->addWidget(body, stretch);
}

void HubPage::addBody(QLayout* body, int stretch) {
    m_layout->addLayout(body, stretch);
}

void HubPage::addIntro(QVBoxLayout* column, ScreenIntro* intro, QMargins margins) {
    bindScreenIntro(intro, m_container);
    column->addWidget(padded(intro, margins));
}

QWidget* scrollingColumnOf(QWidget* content, int maxWidth) {
    return new VrColumn(verticalScroll(content), maxWidth);
}

} // namespace verallo
