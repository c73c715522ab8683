#include "app/router/placeholder_page.h"

#include "app/router/way_back.h"
#include "app/shell/shell.h"
#include "app/ui/key_button.h"
#include "app/ui/verallo_loader.h"

#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kBackIcon{0xe5c4};

bool insideShell(const QWidget* page) {
    for (QWidget* widget = page->parentWidget(); widget; widget = widget->parentWidget())
        if (qobject_cast<Shell*>(widget))
            return true;
    return false;
}

} // namespace

PlaceholderPage::PlaceholderPage(QString pattern, QString location, QWidget* parent)
    : QWidget(parent), m_pattern(std::move(pattern)) {
    setObjectName(QStringLiteral("placeholder:") + m_pattern);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    m_back = new KeyButton({.label = QStringLiteral("Volver"),
                            .onPressed = [this] { goBack(); },
                            .icon = kBackIcon,
                            .variant = KeyVariant::Quiet,
                            .compact = true});
    m_back->setObjectName(QStringLiteral("placeholderBack"));
    m_back->hide();
    layout->addWidget(m_back, 0, Qt::AlignLeft);
    layout->addStretch(1);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("placeholderText"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setText(location);
    layout->addWidget(label);
    layout->addStretch(1);
}

void PlaceholderPage::goBack() {
    goBackFrom(this);
}

void PlaceholderPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Where the page stands is known only once the router has placed it. In the shell, the side bar or the
    // tab bar leads to a branch's first page; a page of a branch's own (one level down or more) always lies
    // above that first page and needs its own way back to it.
    const bool branchPage = m_pattern.count(u'/') > 1;
    m_back->setVisible(!insideShell(this) || branchPage);
}

QWidget* makeLoadingPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loadingPage"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new VeralloLoader(VeralloSize::Large, std::nullopt, page), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

} // namespace verallo
