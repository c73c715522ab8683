/*
 * Shows one help topic in a dialog at the bottom of the window. openHelpTopicSheet() looks the
 * topic up and hands the dialog a builder, which makes a HelpTopicSheet inside a card of limited
 * size. The sheet knows its dialog, because going to the topic's place has to close the dialog
 * first. The container is kept by pointer in the handlers and must outlive the dialog.
 */
#include "features/help/ui/help_topic_sheet.h"

#include "app/theme/theme.h"
#include "app/ui/key_button.h"
#include "app/ui/sheet_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "features/account/problem_report.h"
#include "features/help/ui/guidance_place.h"
#include "features/help/ui/step_rows.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSheetWidth = 520;
constexpr qreal kMostOfTheHeight = 0.85;
constexpr VrIcon kGoIcon{0xE061};

} // namespace

HelpTopicSheet::HelpTopicSheet(SoftDialog& dialog, ProviderContainer& container, const HelpTopic& topic,
                               QWidget* parent)
    : QWidget(parent), m_topicId(topic.id) {
    setObjectName(QStringLiteral("helpTopicSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const AppTextTheme text = appTextTheme();

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(
        new TileIcon(topic.icon, topic.tint ? std::optional<ThemeColor>(topic.tint()) : std::nullopt), 0,
        Qt::AlignVCenter);
    auto* title = new TextBlock(topic.title, text.titleLarge);
    title->setObjectName(QStringLiteral("topicTitle"));
    head->addWidget(title, 1);
    column->addLayout(head);
    auto* summary = new TextBlock(topic.summary, withSecondaryColor(text.bodyMedium));
    summary->setObjectName(QStringLiteral("topicSummary"));
    column->addWidget(summary);
    column->addWidget(new StepRows(topic.steps));

    ProviderContainer* scope = &container;
    // The dialog is guarded because the handler runs long after this constructor, when it may
    // already be gone.
    QPointer<SoftDialog> guarded(&dialog);
    // The button exists only if helpDestination() gives a route; otherwise m_go stays null.
    if (const std::optional<QString> route = helpDestination(topic.id)) {
        const QString to = *route;
        m_go = new KeyButton({.label = QString::fromUtf8("Llévame ahí"),
                              .onPressed =
                                  [guarded, scope, to] {
                                      // A second press while the sheet is closing is ignored;
                                      // without this it would pop and navigate again.
                                      if (!guarded || guarded->isClosing())
                                          return;
                                      // The sheet is popped before the place is opened, so that
                                      // the pop applies to the sheet and not to the page about to
                                      // appear.
                                      guarded->pop();
                                      openGuidancePlace(*scope, to);
                                  },
                              .icon = kGoIcon,
                              .expand = true});
        m_go->setObjectName(QStringLiteral("topicGo"));
        column->addSpacing(4);
        column->addWidget(m_go);
    }
    m_problem = new QPushButton(QString::fromUtf8("Tengo un problema aquí"));
    m_problem->setObjectName(QStringLiteral("topicProblem"));
    m_problem->setProperty("variant", QStringLiteral("text"));
    // Unlike the button above, this one does not close the sheet.
    connect(m_problem, &QPushButton::clicked, this, [scope] { reportProblem(*scope); });
    column->addWidget(m_problem, 0, Qt::AlignHCenter);
}

SoftDialog* openHelpTopicSheet(QWidget* context, ProviderContainer& container, const QString& id) {
    // An unknown id or a missing context gives null, so callers must check the result before using
    // the dialog.
    const HelpTopic* topic = helpTopic(id);
    if (!topic || !context)
        return nullptr;
    ProviderContainer* scope = &container;
    // The builder holds its own copy of the topic and does not rely on the pointer from the
    // lookup.
    const HelpTopic shown = *topic;
    SoftDialog* dialog = openSoftDialog(context, [scope, shown](SoftDialog& opened) -> QWidget* {
        return sheetCard(
            [&](QVBoxLayout* column) { column->addWidget(new HelpTopicSheet(opened, *scope, shown)); },
            kSheetWidth, nullptr, kMostOfTheHeight);
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    return dialog;
}

} // namespace verallo
