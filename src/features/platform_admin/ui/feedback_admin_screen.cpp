/*
 * Draws the platform's list of user comments: chips that pick a kind, cards that fold long
 * messages, and a footer that reads on. The pager holds the items, the loading state and the
 * failure, and the widgets are drawn from it. The chips, buttons, pull and refresh key change
 * nothing on screen themselves: they call the pager, whose changed signal leads to
 * FeedbackBody::refresh. That pass adds the missing cards, rebuilds the footer and picks which
 * part of the stack shows.
 */
#include "features/platform_admin/ui/feedback_admin_screen.h"

#include "app/errors/friendly_error.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/choice_chip.h"
#include "app/ui/empty_state.h"
#include "app/ui/flow_layout.h"
#include "app/ui/icon_label.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/time/clock.h"
#include "features/platform_admin/data/platform_admin_repository.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcComments, "verallo.platform.comments")

constexpr VrIcon kIdea{0xE050};
constexpr VrIcon kError{0xE012};
constexpr VrIcon kOther{0xE01F};
constexpr VrIcon kNoComments{0xE08E};
constexpr VrIcon kErrorIcon{0xE02A};
constexpr int kColumnWidth = 760;
constexpr int kFoldedLines = 3;

// A kind that is neither "idea" nor "error" falls through to kOther, so a value the code does not
// know still gets an icon.
VrIcon kindIcon(const QString& kind) {
    if (kind == QLatin1String("idea"))
        return kIdea;
    return kind == QLatin1String("error") ? kError : kOther;
}

// The repository and the kind come by value, so the coroutine owns them while it is suspended on
// the read. Rows become items one for one and in their order; a failure of the read goes on to
// whoever awaits this task.
QCoro::Task<QList<FeedbackItem>> fetchFeedback(std::shared_ptr<PlatformAdminRepository> repository,
                                               std::optional<QString> kind, int offset, int limit) {
    const std::vector<Json> rows = co_await repository->feedback(std::move(kind), offset, limit);
    QList<FeedbackItem> items;
    for (const Json& row : rows)
        items.append(FeedbackItem::fromJson(row));
    co_return items;
}

} // namespace

// `now` is handed in so that cards made in one pass measure their age from the same moment. The
// age is written once: a card that stays on screen keeps the text it was built with.
FeedbackCard::FeedbackCard(const FeedbackItem& item, const QDateTime& now, QWidget* parent)
    : QWidget(parent), m_item(item) {
    setObjectName(QStringLiteral("feedbackCard"));
    const AppTextTheme text = appTextTheme();
    QStringList parts{relativeDate(item.created, now)};
    if (item.appVersion && !item.appVersion->isEmpty())
        parts << QString::fromUtf8("versión ") + *item.appVersion;
    // With a version "2.1" the header reads the age, " · " and "versión 2.1"; with a missing or
    // empty one it is the age alone, with no separator left over.
    m_header = parts.join(QString::fromUtf8(" · "));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(
        iconLabel(kindIcon(item.kind), 18,
                  item.kind == QLatin1String("error") ? AppColors::danger() : AppColors::accent()));
    head->addWidget(new TextBlock(feedbackKindLabel(item.kind), withWeight(text.bodyMedium, 700), 1));
    auto* age = new TextBlock(m_header, withSecondaryColor(text.bodySmall), 1, Qt::AlignRight);
    age->setObjectName(QStringLiteral("age"));
    head->addWidget(age, 1);
    column->addLayout(head);
    // This first block has to be in the column before refresh() runs, which takes both its style
    // and its place in the layout from it.
    m_message = new TextBlock(item.message, text.bodyMedium, kFoldedLines);
    m_message->setObjectName(QStringLiteral("message"));
    column->addWidget(m_message);
    // Only a long message gets the link, so m_link stays null otherwise and refresh() checks for
    // it. Its text is left empty here because refresh() writes it.
    if (item.isLong()) {
        m_link = new TextBlock(QString(), withColor(text.bodyMedium, AppColors::accent()), 1);
        m_link->setObjectName(QStringLiteral("link"));
        column->addWidget(m_link);
    }
    // The spoken text carries the whole message even while the card shows three lines of it.
    const QString spoken =
        feedbackKindLabel(item.kind) + QStringLiteral(", ") + m_header + QStringLiteral(". ") + item.message;
    // Left empty for a short message, which has nothing to unfold.
    std::function<void()> tap;
    if (item.isLong())
        tap = [this] { toggle(); };
    m_card = new KeyCard(body, tap, QMargins(16, 12, 16, 12), QMargins(), spoken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(m_card);
    refresh();
}

QString FeedbackCard::header() const {
    return m_header;
}

void FeedbackCard::toggle() {
    if (!m_item.isLong())
        return;
    m_expanded = !m_expanded;
    refresh();
}

// The line limit is given when a TextBlock is built, so folding swaps the block for a new one
// instead of changing it. A pointer taken from message() earlier is therefore stale after each
// call.
void FeedbackCard::refresh() {
    // A TextBlock cuts at its line limit; 0 shows the whole message.
    auto* whole = new TextBlock(m_item.message, m_message->style(), m_expanded ? 0 : kFoldedLines);
    whole->setObjectName(QStringLiteral("message"));
    // The layout hands back the old item to be deleted.
    delete m_message->parentWidget()->layout()->replaceWidget(m_message, whole);
    // Out of the layout, the old block is still a child of the card's body, so it has to be
    // deleted as well; this waits for the event loop because the call can come from a tap inside
    // the card.
    m_message->deleteLater();
    m_message = whole;
    if (m_link)
        m_link->setText(m_expanded ? QStringLiteral("Ver menos") : QStringLiteral("Ver completo"));
}

// The order matters: the pager comes first because the chips ask it for its kind, all parts exist
// before the first refresh(), and the changed signal is connected before the first read starts.
FeedbackBody::FeedbackBody(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_parts(new QStackedWidget) {
    setObjectName(QStringLiteral("feedbackBody"));
    ProviderContainer* scope = &container;
    // The repository is looked up in the container at each read, not once. The container is held
    // by pointer, so it must outlive the pager.
    m_pager = new FeedbackPager(
        [scope](std::optional<QString> kind, int offset, int limit) {
            return fetchFeedback(scope->read(platformAdminRepositoryProvider), std::move(kind), offset,
                                 limit);
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* chipsBox = new QWidget;
    auto* chips = new FlowLayout(8, 8, chipsBox);
    chips->setContentsMargins(16, 12, 16, 8);
    const std::vector<std::pair<const char*, std::optional<QString>>> kinds{
        {"Todos", std::nullopt},
        {"Idea", QStringLiteral("idea")},
        {"Error", QStringLiteral("error")},
        {"Otro", QStringLiteral("otro")}};
    for (const auto& [label, kind] : kinds) {
        // The chip's functions run long after `kinds` is gone, so each keeps its own copy.
        const std::optional<QString> chosen = kind;
        auto* chip = new ChoiceChip(
            QString::fromUtf8(label), [this, chosen] { return m_pager->kind() == chosen; },
            [this, chosen] { m_pager->reset(chosen); }, chosen ? kindIcon(*chosen) : VrIcon{});
        m_chips << chip;
        chips->addWidget(chip);
    }
    layout->addWidget(new VrColumn(chipsBox, kColumnWidth));
    layout->addWidget(m_parts, 1);

    m_loader = loaderPage();
    m_loader->setObjectName(QStringLiteral("loader"));
    m_error = new EmptyState(kErrorIcon, QString(), QStringLiteral("Reintentar"), [this] {
        fireAndForget(m_pager->loadMore(), lcComments(), QStringLiteral("loading comments again"));
    });
    m_error->setObjectName(QStringLiteral("error"));
    m_empty = new EmptyState(kNoComments, QString());
    m_empty->setObjectName(QStringLiteral("empty"));
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(16, 4, 16, 24);
    m_list->setSpacing(0);
    // The closing stretch stays last and keeps a few cards at the top; cards and footer are
    // inserted before it.
    m_list->addStretch(1);
    m_scroll = verticalScroll(content);
    m_scroll->setObjectName(QStringLiteral("list"));
    new PullToRefresh(m_scroll, [this] { m_pager->reset(m_pager->kind()); });
    // The order is part of the contract with refresh(), which shows the list by its index, 3,
    // because the VrColumn around it is not kept in a field. A part added before it would shift
    // that number.
    for (QWidget* part : {m_loader, static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_empty),
                          static_cast<QWidget*>(new VrColumn(m_scroll, kColumnWidth))})
        m_parts->addWidget(part);
    auto* again = new QShortcut(QKeySequence::Refresh, this);
    // The key works only while the focus is in this body or one of its children.
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, [this] { m_pager->reset(m_pager->kind()); });
    connect(m_pager, &FeedbackPager::changed, this, [this] { refresh(); });
    refresh();
    fireAndForget(m_pager->loadMore(), lcComments(), QStringLiteral("loading comments"));
}

QWidget* FeedbackBody::shownPart() const {
    return m_parts->currentWidget();
}

// Brings the widgets in line with the pager and can run any number of times. Between passes
// m_cards[i] shows items[i], and the layout holds the cards, then the footer, then the stretch.
void FeedbackBody::refresh() {
    for (ChoiceChip* chip : m_chips)
        chip->sync();
    const QList<FeedbackItem>& items = m_pager->items();
    // Within one generation a longer list only adds to the cards: with 100 drawn and 200 items,
    // cards 100 to 199 are made and the first 100 stay, unfolded ones included. Another generation
    // or a shorter list drops them all.
    if (m_generation != m_pager->generation() || items.size() < m_cards.size()) {
        for (FeedbackCard* card : m_cards) {
            m_list->removeWidget(card);
            card->deleteLater();
        }
        m_cards.clear();
        m_generation = m_pager->generation();
    }
    const QDateTime now = appClock().now();
    // Cards go before the footer and the closing stretch.
    for (qsizetype i = m_cards.size(); i < items.size(); ++i) {
        auto* card = new FeedbackCard(items[i], now);
        // Position i is right before the footer, if there is one, because exactly i cards precede
        // it.
        m_list->insertWidget(int(i), card);
        m_cards << card;
    }
    rebuildFooter();
    // The full-page loader, failure and empty message are for a list without items. Once there are
    // cards, loading and failures show in the footer and the cards stay.
    if (items.isEmpty()) {
        // Loading is tested before the failure, so a retry shows the loader even if the pager
        // still holds the last error.
        if (m_pager->isLoading()) {
            m_parts->setCurrentWidget(m_loader);
        } else if (const std::exception_ptr error = m_pager->error()) {
            m_error->setMessage(friendlyError(error));
            m_parts->setCurrentWidget(m_error);
        } else {
            m_empty->setMessage(m_pager->kind() ? QStringLiteral("No hay comentarios de este tipo.")
                                                : QString::fromUtf8("Aún no hay comentarios."));
            m_parts->setCurrentWidget(m_empty);
        }
        return;
    }
    m_parts->setCurrentIndex(3);
}

// Must run after the cards were added, since the footer's position is the number of cards. It
// shows one state, tested in this order: loading, failed, more to read, finished.
void FeedbackBody::rebuildFooter() {
    if (m_footer) {
        m_list->removeWidget(m_footer);
        // Deleted later, not at once: the click that led here may come from a button inside this
        // very footer.
        m_footer->deleteLater();
    }
    const AppTextTheme text = appTextTheme();
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("footer"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    // "Reintentar" and "Cargar más" make the same call; only the label and the object name differ.
    const auto button = [this](const QString& label, const char* name) {
        auto* more = new QPushButton(label);
        more->setObjectName(QLatin1String(name));
        more->setProperty("variant", QStringLiteral("text"));
        connect(more, &QPushButton::clicked, this, [this] {
            fireAndForget(m_pager->loadMore(), lcComments(), QStringLiteral("loading more comments"));
        });
        return more;
    };
    if (m_pager->isLoading()) {
        column->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignHCenter);
    } else if (const std::exception_ptr error = m_pager->error()) {
        column->addWidget(new TextBlock(friendlyError(error), withColor(text.bodyMedium, AppColors::danger()),
                                        0, Qt::AlignHCenter));
        column->addWidget(button(QStringLiteral("Reintentar"), "retry"), 0, Qt::AlignHCenter);
    } else if (m_pager->hasMore()) {
        column->addWidget(button(QString::fromUtf8("Cargar más"), "more"), 0, Qt::AlignHCenter);
    } else {
        auto* end = new TextBlock(QStringLiteral("Eso es todo."), withSecondaryColor(text.bodySmall), 0,
                                  Qt::AlignHCenter);
        end->setObjectName(QStringLiteral("end"));
        column->addWidget(end);
    }
    m_footer = footer;
    m_list->insertWidget(int(m_cards.size()), footer);
}

// start() comes last because it may build the body at once. The body's maker holds the container
// by pointer, so the container must outlive the screen.
FeedbackAdminScreen::FeedbackAdminScreen(ProviderContainer& container, QWidget* parent)
    : PlatformAdminFrame(
          container, QStringLiteral("Comentarios"), [scope = &container] { return new FeedbackBody(*scope); },
          parent) {
    setObjectName(QStringLiteral("feedbackAdminScreen"));
    start();
}

} // namespace verallo
