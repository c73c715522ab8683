/*
 * Frames a stepped flow with a title bar, an optional progress line, and the body and foot the
 * flow adds below them. Focus requests go through focusPage, which remembers the page until the
 * scaffold is visible and then gives it the keys. A back key consults the busy callback before
 * leaving through the router.
 */
#include "app/ui/step_page.h"

#include "app/router/way_back.h"
#include "app/ui/focus_stops.h"
#include "app/ui/form_page.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"

#include <QKeyEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace verallo {

StepPage::StepPage(Router* router, StepPageSpec spec, QWidget* parent)
    : QWidget(parent), m_router(router), m_busy(std::move(spec.busy)), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_skip =
        new KeyButton({.label = QStringLiteral("Saltar"), .variant = KeyVariant::Quiet, .compact = true});
    m_skip->setObjectName(QStringLiteral("skip"));
    m_bar = new FormTitleBar(QString(), nullptr, m_skip);
    m_layout->addWidget(m_bar);
    if (spec.progress) {
        m_progress = new QProgressBar;
        m_progress->setObjectName(QStringLiteral("progress"));
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(4);
        m_layout->addWidget(m_progress);
    }
}

QString StepPage::title() const {
    return m_bar->title();
}

Router* StepPage::router() {
    return routerOf(this, m_router);
}

// The line counts the current step as filled: step 2 of 5 shows 40 %, and the last step shows it
// full. The count must be above 0, since Qt draws a range of 0 to 0 as a busy indicator.
void StepPage::showStepOf(int number, int count) {
    m_bar->setTitle(QStringLiteral("Paso %1 de %2").arg(number).arg(count));
    if (m_progress) {
        m_progress->setRange(0, count);
        m_progress->setValue(number);
    }
}

// Appends without removing anything, so a second call would stack another body under the first.
void StepPage::setBody(QWidget* body, QWidget* foot) {
    m_layout->addWidget(body, 1);
    if (foot)
        m_layout->addWidget(foot);
}

void StepPage::focusPage(QWidget* page) {
    // A page starts at its first control rather than at "Saltar", the first one the window meets.
    m_toFocus = page;
    // A request made while hidden is left in m_toFocus for showEvent to repeat. Showing the
    // scaffold again with the same page stops here, so the focus stays where the user left it. A
    // page deleted meanwhile reads as null.
    if (!page || page == m_focused || !isVisible())
        return;
    m_focused = page;
    focusFirstIn(page);
}

void StepPage::keyPressEvent(QKeyEvent* event) {
    if (isBackRequest(event)) {
        // Accepted even while busy, so the refused key does not travel on to a parent widget that
        // might act on it. An empty callback counts as not busy.
        event->accept();
        if (!m_busy || !m_busy())
            goBackFrom(this, m_router);
        return;
    }
    QWidget::keyPressEvent(event);
}

void StepPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt already counts the widget as visible here, so a waiting request passes the check in
    // focusPage.
    focusPage(m_toFocus);
}

TextStyle stepTitleStyle() {
    return soraStyle(appTextTheme().headlineSmall, 24, -0.4);
}

TextStyle stepTextStyle() {
    return withSecondaryColor(appTextTheme().bodyMedium);
}

// `column` points into the returned page, so it must not be used after the page is gone.
FormColumn* stepQuestionPage(const QString& title, const QString& explanation, int width,
                             QVBoxLayout*& column) {
    auto* page = new FormColumn(nullptr, width);
    column = page->column();
    column->addSpacing(8);
    column->addWidget(new TextBlock(title, stepTitleStyle()));
    if (!explanation.isEmpty()) {
        column->addSpacing(6);
        column->addWidget(new TextBlock(explanation, stepTextStyle()));
    }
    column->addSpacing(20);
    return page;
}

} // namespace verallo
