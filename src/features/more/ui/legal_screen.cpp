/*
 * Shows the privacy and terms texts in two tabs, each with its own loader until its text has been
 * read. The constructor builds all widgets and then calls refresh, which watches one provider per
 * document path; the watcher calls refresh again on changes. Index 0 is privacy and 1 is terms
 * throughout, in the tabs, the pages, the labels and the paths, so these must keep the same order.
 */
#include "features/more/ui/legal_screen.h"

#include "app/router/way_back.h"
#include "app/theme/theme.h"
#include "app/ui/form_page.h"
#include "app/ui/icon_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/verallo_loader.h"
#include "core/errors.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kBackIcon{0xE5C4};

// The path is taken by value so that the coroutine holds its own copy. A file that cannot be
// opened ends the task with an error, which refresh sees through the provider's state.
QCoro::Task<QString> readResource(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Unable to load asset: ") + path);
    co_return QString::fromUtf8(file.readAll());
}

// The document's text: plain, selectable, in the theme's body style.
QLabel* documentText() {
    QLabel* label = plainLabel(QString(), appTextTheme().bodyMedium);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// The path is the family's key, so each document has its own loading state and one can fail while
// the other is shown.
const Family<FutureProvider<QString>, QString> legalTextProvider{
    "legalText", [](Ref&, const QString& path) { return readResource(path); }};

LegalScreen::LegalScreen(ProviderContainer& container, Router* router, QWidget* parent)
    : QWidget(parent), m_router(router), m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("legalScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_back = new IconButton(kBackIcon, 22, QStringLiteral("Atrás"));
    m_back->setObjectName(QStringLiteral("back"));
    connect(m_back, &QToolButton::clicked, this, [this] { goBack(); });
    layout->addWidget(new FormTitleBar(QStringLiteral("Privacidad y condiciones"), m_back, nullptr));

    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(QStringLiteral("Privacidad"));
    m_tabs->addTab(QStringLiteral("Condiciones"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    layout->addWidget(m_tabs);

    m_pages = new QStackedWidget;
    // Each document is a stack of its own, with the loader as page 0 and the text as page 1.
    // refresh and showsLoader rely on these positions.
    for (int i = 0; i < 2; ++i) {
        m_documents[i] = new QStackedWidget;
        auto* loading = new QWidget;
        auto* loadingLayout = new QVBoxLayout(loading);
        loadingLayout->addStretch(1);
        loadingLayout->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignCenter);
        loadingLayout->addStretch(1);
        m_documents[i]->addWidget(loading);
        auto* form = new FormColumn(nullptr, 680);
        m_texts[i] = documentText();
        m_texts[i]->setObjectName(i == 0 ? QStringLiteral("privacy") : QStringLiteral("terms"));
        form->column()->addWidget(m_texts[i]);
        form->column()->addStretch(1);
        m_documents[i]->addWidget(form);
        m_pages->addWidget(m_documents[i]);
    }
    layout->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    // Lets the screen take keyboard focus by click or Tab, which keyPressEvent needs to receive
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    // Has to come after the loop, because refresh writes to the labels and stacks made there.
    refresh();
}

void LegalScreen::refresh() {
    const QString paths[2] = {kPrivacyText, kTermsText};
    for (int i = 0; i < 2; ++i) {
        // A text that cannot be read leaves its tab on the loader.
        const AsyncValue<QString> text = m_watch.watch(legalTextProvider(paths[i]));
        // A value that comes together with an error does not count as ready, so the tab goes back
        // to the loader even if its label was filled earlier.
        const bool ready = text.hasValue() && !text.hasError();
        if (ready)
            m_texts[i]->setText(text.value());
        m_documents[i]->setCurrentIndex(ready ? 1 : 0);
    }
}

QString LegalScreen::shownText(int index) const {
    // The label may still hold an earlier text while the loader covers it, so the visible page
    // decides and not the label.
    return showsLoader(index) ? QString() : m_texts[index]->text();
}

bool LegalScreen::showsLoader(int index) const {
    return m_documents[index]->currentIndex() == 0;
}

void LegalScreen::goBack() {
    goBackFrom(this, m_router);
}

// Right always selects the second tab and Left the first, without wrapping around. Changing the
// tab bar is enough, since its signal switches the page. Other keys go on to QWidget.
void LegalScreen::keyPressEvent(QKeyEvent* event) {
    if (isBackRequest(event)) {
        event->accept();
        goBack();
        return;
    }
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        m_tabs->setCurrentIndex(event->key() == Qt::Key_Right ? 1 : 0);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace verallo
