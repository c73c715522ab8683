#pragma once

#include "features/platform_admin/data/feedback_pager.h"
#include "features/platform_admin/ui/platform_admin_frame.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class ChoiceChip;
class EmptyState;
class KeyCard;
class TextBlock;

// One comment: its kind, its age and the app version, and the message, cut at 3 lines while a long message
// is folded ("Ver completo" / "Ver menos", a tap on the card).
class FeedbackCard : public QWidget {
    Q_OBJECT
public:
    FeedbackCard(const FeedbackItem& item, const QDateTime& now, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    // Unfolds or folds a long message; a short one is always whole.
    void toggle();
    KeyCard* card() const { return m_card; }
    QString header() const;
    TextBlock* message() const { return m_message; }
    // Null for a short message.
    TextBlock* link() const { return m_link; }

private:
    void refresh();

    FeedbackItem m_item;
    QString m_header;
    KeyCard* m_card;
    TextBlock* m_message;
    TextBlock* m_link = nullptr;
    bool m_expanded = false;
};

// The comments' list under the kind chips.
class FeedbackBody : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackBody(ProviderContainer& container, QWidget* parent = nullptr);

    FeedbackPager* pager() const { return m_pager; }
    const QList<ChoiceChip*>& chips() const { return m_chips; }
    const QList<FeedbackCard*>& cards() const { return m_cards; }
    QWidget* shownPart() const;
    // What ends the list: the loader, the failure with "Reintentar", "Cargar más" or "Eso es todo.".
    QWidget* footer() const { return m_footer; }

private:
    void refresh();
    void rebuildFooter();

    FeedbackPager* m_pager;
    QList<ChoiceChip*> m_chips;
    QStackedWidget* m_parts;
    QWidget* m_loader;
    EmptyState* m_error;
    EmptyState* m_empty;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QList<FeedbackCard*> m_cards;
    QWidget* m_footer = nullptr;
    int m_generation = -1;
};

// "Comentarios" ("/admin/comentarios"): what users send from the app, 100 at a time, by kind; for the
// platform's administrators only.
class FeedbackAdminScreen : public PlatformAdminFrame {
    Q_OBJECT
public:
    explicit FeedbackAdminScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // Null until the body shows.
    FeedbackBody* feedbackBody() const { return qobject_cast<FeedbackBody*>(body()); }
};

} // namespace verallo
