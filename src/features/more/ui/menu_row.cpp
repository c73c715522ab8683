/*
 * Draws the hub's menu rows and ties them to navigation. menuItem() chooses the row class from the
 * entry's kind, hands it a callback that opens the entry's route and wraps plain rows in press
 * feedback. A row is laid out once, in its constructor; later changes come through setBadge(),
 * which also renews the spoken label, and through palette events, which lead to restyle().
 */
#include "features/more/ui/menu_row.h"

#include "app/router/open_location.h"
#include "app/state/provider_watcher.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/press_effects.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "app/ui/tour_target.h"
#include "features/more/data/hub_icons.h"
#include "features/orders/data/orders_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

namespace {

// A glyph of the icon font in the secondary label colour of the moment.
class Glyph : public QWidget {
public:
    // The box is 4 px larger than the glyph each way, 24 by 24 for the chevron's 20. Mouse events
    // pass through it to the row.
    Glyph(VrIcon icon, int size) : m_icon(icon), m_size(size) {
        setFixedSize(size + 4, size + 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(this);
    }

protected:
    // Colour and font are fetched at each paint, so a repaint is enough after a theme change.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(AppColors::secondaryLabel());
        painter.setFont(VrIcons::font(m_size));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
    }

private:
    VrIcon m_icon;
    int m_size;
};

// The pending count on a pill in the danger colour.
class CountBadge : public QWidget {
public:
    CountBadge() {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(this);
        // Hidden explicitly, so showing the row does not bring up an empty pill; setText() shows
        // it once there is a count.
        hide();
    }

    void setText(const QString& text) {
        m_text = text;
        // At least as wide as it is high, so a single digit sits in a circle; longer text gets 7
        // px on each side, so 20 px of text makes a pill of 34 px.
        const int width = std::max(22, QFontMetrics(font()).horizontalAdvance(m_text) + 14);
        setFixedSize(width, 22);
        setVisible(!m_text.isEmpty());
        update();
    }
    QString text() const { return m_text; }

    // Hides QWidget::font() on purpose of measure: setText() and paintEvent() must use the same
    // bold font, or the figures would not fit the width worked out for them.
    static QFont font() {
        QFont font = appTextTheme().labelMedium.font;
        font.setWeight(QFont::Bold);
        return font;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::danger());
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // The dark theme's danger colour is light: dark figures read on it, white ones on the light theme's.
        painter.setPen(themeIsDark() ? AppColors::background() : QColor(Qt::white));
        painter.setFont(font());
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

TextStyle titleStyle(bool compact) {
    return withWeight(compact ? appTextTheme().bodyMedium : appTextTheme().bodyLarge, 600);
}

// The colour is copied into the style, so a style made before a theme change keeps the old one
// until this is called again.
TextStyle subtitleStyle() {
    TextStyle style = appTextTheme().bodySmall;
    style.color = AppColors::secondaryLabel();
    return style;
}

// The catalogue-orders row: its badge follows the pending count while the row is shown, and the count is
// dropped with the last row that showed it.
class PendingOrdersRow : public MenuRow {
public:
    PendingOrdersRow(ProviderContainer& container, MenuEntry entry, bool compact, std::function<void()> onTap)
        : MenuRow(std::move(entry), compact, std::move(onTap)),
          m_watch(container, this, [this] { follow(); }) {
        follow();
    }

private:
    // Serves as both the first read and the watcher's callback. Without a value the count falls
    // back to 0, which hides the badge.
    void follow() { setBadge(m_watch.watch(pendingOrdersCountProvider).valueOrNull().value_or(0)); }

    ProviderWatcher m_watch;
};

} // namespace

// `entry` is moved into m_entry before the body runs, so the body must read m_entry and not the
// parameter.
MenuRow::MenuRow(MenuEntry entry, bool compact, std::function<void()> onTap, QWidget* parent)
    : FoldHeader(12, std::move(onTap), parent), m_entry(std::move(entry)), m_compact(compact) {
    setObjectName(QStringLiteral("menuRow"));
    setAccessibleName(m_entry.title);
    auto* row = new QHBoxLayout(this);
    const int vertical = compact ? 8 : 12;
    row->setContentsMargins(16, vertical, 12, vertical);
    row->setSpacing(12);
    auto* icon = new TileIcon(m_entry.icon, tintColor(m_entry.tint));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new TextBlock(m_entry.title, titleStyle(compact), 2);
    m_title->setObjectName(QStringLiteral("menuRowTitle"));
    m_subtitle = new TextBlock(m_entry.subtitle, subtitleStyle(), compact ? 1 : 0);
    m_subtitle->setObjectName(QStringLiteral("menuRowSubtitle"));
    // A hidden subtitle takes no room in the layout, so a title alone stays centred beside the
    // icon.
    m_subtitle->setVisible(!m_entry.subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_badgeBox = new CountBadge;
    row->addWidget(m_badgeBox, 0, Qt::AlignVCenter);
    row->addWidget(new Glyph(hub_icons::chevron, 20), 0, Qt::AlignVCenter);
    // A press on the icon or the texts must reach the row itself; the badge and the chevron set
    // the same attribute in their own constructors.
    for (QWidget* child :
         {static_cast<QWidget*>(icon), static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_subtitle)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Read out by what it opens, also before (or without) a badge.
    describe();
}

void MenuRow::setBadge(int count) {
    // A negative count is treated as 0. There is no upper limit: 1234 is written out in full and
    // the pill widens.
    m_badge = std::max(0, count);
    static_cast<CountBadge*>(m_badgeBox)->setText(m_badge > 0 ? QString::number(m_badge) : QString());
    describe();
}

QString MenuRow::badgeText() const {
    return static_cast<CountBadge*>(m_badgeBox)->text();
}

// Joins the parts with full stops: title "A", subtitle "B\nC" and a badge of 3 give "A. B. C. 3
// pendientes". The subtitle is copied first because replace() edits in place and the entry must
// keep its line breaks.
void MenuRow::describe() {
    QString label = m_entry.title;
    if (!m_entry.subtitle.isEmpty())
        label +=
            QStringLiteral(". ") + QString(m_entry.subtitle).replace(QLatin1Char('\n'), QStringLiteral(". "));
    if (m_badge > 0)
        label += QStringLiteral(". ") + QString::number(m_badge) + QStringLiteral(" pendientes");
    setAccessibleLabel(label);
}

void MenuRow::changeEvent(QEvent* event) {
    FoldHeader::changeEvent(event);
    // A theme change reaches widgets as a palette change.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        restyle();
}

// Only the two texts hold a style of their own; the badge and the chevron look up their colours
// when they paint.
void MenuRow::restyle() {
    m_title->setStyle(titleStyle(m_compact));
    m_subtitle->setStyle(subtitleStyle());
}

QWidget* menuItem(ProviderContainer& container, const MenuEntry& entry, bool compact) {
    ProviderContainer* scope = &container;
    const QString route = entry.route;
    // The route is copied because `entry` may be gone by the time of the click. The container is
    // held by pointer and has to outlive the row.
    auto open = [scope, route] { openLocation(*scope, route); };
    MenuRow* row = entry.kind == RowKind::PendingOrders
                       ? new PendingOrdersRow(container, entry, compact, open)
                       : new MenuRow(entry, compact, open);
    // The tour step points at the row itself, not at the wrapper a plain row gets below.
    if (!entry.tourId.isEmpty())
        TourTarget::attach(row, entry.tourId);
    if (entry.kind == RowKind::PendingOrders)
        return row;
    // The caller gets the wrapper here, so the result of menuItem() cannot be assumed to be a
    // MenuRow.
    return new PressFeedback(row);
}

} // namespace verallo
