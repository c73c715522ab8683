#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

// One how-to of the help: numbered steps with the words a search finds it by. `keywords` are lower case
// without accents, separated by spaces.
struct HelpTopic {
    QString id;
    QString title;
    QString section;
    VrIcon icon;
    // The role of the theme that tints the icon's tile.
    ThemeColor::Role tint = nullptr;
    QString summary;
    QStringList steps;
    QString keywords;
    bool adminOnly = false;
};

// The six sections in the order the help screen shows them.
const QStringList& helpSections();
// The 43 topics, in order.
const QList<HelpTopic>& helpTopics();
// The topic with `id`, whatever the role; null for none.
const HelpTopic* helpTopic(const QString& id);
// Where the topic's "Llévame ahí" leads; nothing for a topic without a place of its own.
std::optional<QString> helpDestination(const QString& id);

// Whether every word of `query` (already trimmed and folded) occurs in the topic's title, summary, search
// words or steps, each anywhere, in any order. An empty query matches every topic.
bool topicMatches(const HelpTopic& topic, const QString& query);
// The topics the help lists for the search text `search` as typed: those the role allows, and among them
// those that match the trimmed, folded text; in topic order.
QList<HelpTopic> listedTopics(const QString& search, bool isAdmin);
// The search text as the help compares it: surrounding blanks removed, folded.
QString helpQuery(const QString& search);

} // namespace verallo
