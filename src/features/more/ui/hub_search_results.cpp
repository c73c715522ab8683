/*
 * Lays out a finished HubSearch once, in the constructor: first the hint, if there is one, then
 * either the list of results or an empty state with a help button. It does no searching itself, so
 * a changed query needs a new widget. Result rows and the help button both lead to a location
 * through the container passed in.
 */
#include "features/more/ui/hub_search_results.h"

#include "app/router/open_location.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "features/more/ui/menu_row.h"

#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kHelpLocation = QStringLiteral("/mas/ayuda");

// A result reads as a menu row whose subtitle also says where the entry lives.
MenuEntry rowOf(const MoreEntry& entry) {
    // The section goes on a second line of the subtitle, so "Mi salario" shows "Cuánto te toca
    // cobrar" with "Dinero y caja" below it.
    return MenuEntry{entry.icon,
                     entry.tint,
                     entry.title,
                     entry.route,
                     entry.subtitle + QLatin1Char('\n') + entry.section,
                     RowKind::Plain,
                     {}};
}

} // namespace

HubSearchResults::HubSearchResults(ProviderContainer& container, HubSearch search, QWidget* parent)
    : QWidget(parent), m_search(std::move(search)) {
    setObjectName(QStringLiteral("hubSearchResults"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString hint = m_search.hint();
    // Comes before the test for results because the hint can stand above either outcome. A seller
    // who types "ranking" has no results but two hidden titles, and sees the hint together with
    // the empty state.
    if (!hint.isEmpty()) {
        TextStyle style = appTextTheme().bodySmall;
        style.color = AppColors::secondaryLabel();
        auto* line = new TextBlock(hint, style);
        line->setObjectName(QStringLiteral("adminOnlyHint"));
        auto* box = new QWidget;
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(20, 4, 20, 12);
        boxLayout->addWidget(line);
        layout->addWidget(box);
    }
    if (m_search.results.isEmpty()) {
        m_empty = new EmptyState(
            VrIcons::search, QStringLiteral("No encontré eso.\nPrueba con otra palabra, o abre la Ayuda."));
        layout->addWidget(m_empty);
        // The button's callback keeps this pointer, so the container has to outlive the widget.
        ProviderContainer* scope = &container;
        m_help = new KeyButton({.label = QStringLiteral("Abrir la Ayuda"),
                                .onPressed = [scope] { openLocation(*scope, kHelpLocation); },
                                .icon = VrIcons::help,
                                .variant = KeyVariant::Quiet,
                                .expand = true});
        m_help->setObjectName(QStringLiteral("openHelp"));
        auto* box = new QWidget;
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 0, 16, 16);
        boxLayout->addWidget(m_help);
        layout->addWidget(box);
        // Ends the empty case with m_list still null. The other path leaves m_empty and m_help
        // null, so the accessors tell which case was built.
        return;
    }
    QList<QWidget*> rows;
    for (const MoreEntry& entry : m_search.results)
        rows << menuItem(container, rowOf(entry));
    m_list = new GroupedSection(rows, true);
    m_list->setObjectName(QStringLiteral("searchResultList"));
    layout->addWidget(m_list);
}

} // namespace verallo
