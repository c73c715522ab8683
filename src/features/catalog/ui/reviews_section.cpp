/*
 * Shows customer reviews in a card that follows the state of its ReviewsFlow: a loader, a single
 * line for failure or no reviews, or the average and count above the rows. Each change signal from
 * the flow runs refresh, which sets what is visible and adds rows only for lines not yet shown.
 * The button under the list asks the flow for more, and the result comes back through the same
 * signal.
 */
#include "features/catalog/ui/reviews_section.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/icon_label.h"
#include "app/ui/text_block.h"
#include "app/ui/text_line.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/catalog/data/reviews_flow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Five stars, the first `filled` in the warning colour and the rest outlined in the separator colour: a
// drawing, named for screen readers by how many of five it shows.
class StarRow : public QWidget {
public:
    explicit StarRow(int filled) : m_filled(filled) {
        setObjectName(QStringLiteral("stars"));
        setAccessibleName(QString::number(filled) + QStringLiteral(" de 5 estrellas"));
        // Five cells of 18 pixels side by side, 90 by 18 in all; paintEvent places each star by
        // the same side.
        setFixedSize(5 * kStarSide, kStarSide);
    }

    int filled() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The glyph is 2 pixels smaller than its cell, which leaves room around it.
        painter.setFont(VrIcons::font(kStarSide - 2));
        for (int n = 0; n < 5; ++n) {
            // With 3 filled, cells 0 to 2 get the full star and cells 3 and 4 the outline. Zero or
            // less draws five outlines, and 5 or more draws five full stars.
            const bool on = n < m_filled;
            painter.setPen(QColor(on ? AppColors::warning() : AppColors::separator()));
            painter.drawText(QRectF(n * kStarSide, 0, kStarSide, kStarSide), Qt::AlignCenter,
                             (on ? ReviewsSection::kStar : ReviewsSection::kStarOutline).text());
        }
    }

private:
    static constexpr int kStarSide = 18;
    int m_filled;
};

// Builds one row that is not updated afterwards: the stars with the meta line beside them, then
// the comment below. The object names matter, as filledStars finds the stars by theirs.
QWidget* reviewRow(const ReviewLine& line) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("review"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(new StarRow(line.stars), 0, Qt::AlignVCenter);
    if (!line.meta.isEmpty()) {
        top->addSpacing(8);
        auto* meta = new TextLine(line.meta, appTextTheme().bodySmall.font, AppColors::secondaryLabel());
        meta->setObjectName(QStringLiteral("reviewMeta"));
        top->addWidget(meta, 1);
    } else {
        // Without a meta line the stretch takes the remaining width, so the stars stay at the
        // left.
        top->addStretch(1);
    }
    column->addLayout(top);
    // A review without a comment gets no text block, so no empty line or spacing is left under its
    // stars.
    if (line.text) {
        auto* text = new TextBlock(*line.text, appTextTheme().bodyMedium);
        text->setObjectName(QStringLiteral("reviewText"));
        column->addWidget(text);
    }
    return row;
}

} // namespace

// The base card receives an empty widget as its content, and child() gives it back here to hold
// the column. The flow is a child of the section and is destroyed with it.
ReviewsSection::ReviewsSection(ProviderContainer& container, QWidget* parent)
    : KeyCard(new QWidget, {}, QMargins(16, 14, 16, 14), QMargins(), {}, KeyCardKind::List, parent),
      m_flow(new ReviewsFlow(container, this)) {
    setObjectName(QStringLiteral("reviewsSection"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(iconLabel(kStar, 20, AppColors::warning()));
    header->addWidget(
        new TextBlock(QStringLiteral("Opiniones de tus clientes"), withWeight(text.titleMedium, 700)), 1);
    column->addLayout(header);

    m_loader = new VeralloLoader(VeralloSize::Small);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_state = new TextBlock(QString(), withSecondaryColor(text.bodyMedium));
    m_state->setObjectName(QStringLiteral("reviewsState"));
    column->addWidget(m_state);

    m_summary = new QWidget;
    auto* summary = new QHBoxLayout(m_summary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(8);
    m_average = new QLabel;
    m_average->setObjectName(QStringLiteral("reviewsAverage"));
    // Keeps QLabel from guessing that the text is markup.
    m_average->setTextFormat(Qt::PlainText);
    setTextStyle(m_average, withWeight(text.headlineMedium, 800));
    summary->addWidget(m_average, 0, Qt::AlignBottom);
    m_countLine = new TextBlock(QString(), withSecondaryColor(text.bodyMedium), 1);
    m_countLine->setObjectName(QStringLiteral("reviewsCount"));
    summary->addWidget(m_countLine, 1, Qt::AlignBottom);
    column->addWidget(m_summary);

    auto* list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    column->addWidget(list);

    m_more = new QPushButton(QStringLiteral("Ver más opiniones"));
    m_more->setObjectName(QStringLiteral("moreReviews"));
    m_more->setProperty("variant", QStringLiteral("text"));
    // The click does not wait for the load; the flow's changed signal brings the new lines and the
    // button's state.
    connect(m_more, &QPushButton::clicked, this,
            [this] { fireAndForget(m_flow->load(true), lcApp(), QStringLiteral("loading more reviews")); });
    column->addWidget(m_more, 0, Qt::AlignHCenter);

    connect(m_flow, &ReviewsFlow::changed, this, [this] { refresh(); });
    // Runs once all the widgets exist, since refresh touches nearly every one of them, and gives
    // the card its first state without waiting for a signal.
    refresh();
}

// Returns -1 for an index outside the rows. The cast below is unchecked, so no other widget inside
// a row may be named "stars".
int ReviewsSection::filledStars(int index) const {
    if (index < 0 || index >= m_rows.size())
        return -1;
    // Only a StarRow carries this name.
    const QWidget* stars = m_rows[index]->findChild<QWidget*>(QStringLiteral("stars"));
    return stars ? static_cast<const StarRow*>(stars)->filled() : -1;
}

void ReviewsSection::refresh() {
    using Content = ReviewsFlow::Content;
    const Content content = m_flow->content();
    m_loader->setVisible(content == Content::Loading);
    m_state->setVisible(content == Content::Failed || content == Content::None);
    // Any state but Failed sets the text for no reviews; the line above keeps it hidden unless the
    // state is None.
    m_state->setText(content == Content::Failed ? ReviewsFlow::kFailed : ReviewsFlow::kNone);
    const bool list = content == Content::List;
    m_summary->setVisible(list);
    m_average->setText(m_flow->averageText());
    m_countLine->setText(m_flow->countText());

    // Outside the List state this is empty, so rows left from an earlier list are dropped just
    // below.
    const QList<ReviewLine> lines = list ? m_flow->lines() : QList<ReviewLine>();
    // Pages only grow, or start again after the first page is read anew.
    if (lines.size() < m_rows.size()) {
        // With 20 rows shown and 10 lines read anew, all 20 rows go and 10 are built again. The
        // old widgets live until control returns to the event loop, but clearing m_rows makes the
        // loop below start from 0.
        for (QWidget* row : m_rows)
            row->deleteLater();
        m_rows.clear();
    }
    // Starts after the rows already shown: with 10 rows and 20 lines it builds 10 to 19. Existing
    // rows are not compared with their lines, so the flow must keep earlier lines as they were
    // when it adds a page.
    for (qsizetype i = m_rows.size(); i < lines.size(); ++i) {
        QWidget* row = reviewRow(lines[i]);
        m_list->addWidget(row);
        m_rows << row;
    }
    m_more->setVisible(list && m_flow->hasMore());
    // Disabled during a load, so another click cannot ask for a page while one is on its way.
    m_more->setEnabled(!m_flow->isLoading());
    m_more->setText(m_flow->isLoading() ? QStringLiteral("Cargando…") : QStringLiteral("Ver más opiniones"));
}

} // namespace verallo
