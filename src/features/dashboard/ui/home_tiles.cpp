/*
 * Builds the dashboard's group headings, attention tiles and quick actions. Two small widgets
 * paint icons from the icon font; they let the mouse through and stay hidden from assistive tools,
 * so the tile around them is what gets pressed and read. An attention tile is a lasting view that
 * redraws itself from its stored tile, both when the tile changes and when the theme does. The
 * quick actions are built from their data in one go and report a tap by passing their action to
 * `run`.
 */
#include "features/dashboard/ui/home_tiles.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/accessible_node.h"
#include "app/ui/key_card.h"
#include "app/ui/text_line.h"
#include "app/ui/tour_target.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kChevron{0xE01A};
constexpr qreal kTileRadius = 18;

// An icon on a rounded square of its colour at `opacity`.
class TintedIcon : public QWidget {
public:
    // `tint` is kept as a role to call, not as a finished colour, so each paint gets the colour of
    // the current theme.
    TintedIcon(VrIcon icon, ThemeColor::Role tint, int box, int glyph, qreal opacity, qreal radius)
        : m_icon(icon), m_tint(tint), m_glyph(glyph), m_opacity(opacity), m_radius(radius) {
        setFixedSize(box, box);
        hideFromAccessibility(this);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        followTheme(this, [this] { update(); });
    }
    void set(VrIcon icon, ThemeColor::Role tint) {
        m_icon = icon;
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One colour serves twice: thinned by m_opacity for the square, then at full strength for
        // the glyph.
        const QColor tint = m_tint();
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(tint, m_opacity));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.setPen(tint);
        painter.setFont(VrIcons::font(m_glyph));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
    }

private:
    VrIcon m_icon;
    ThemeColor::Role m_tint;
    int m_glyph;
    qreal m_opacity;
    qreal m_radius;
};

// A decoration at the end of a tile: like the icon it takes no mouse events, so a tap on it
// reaches the tile.
class Chevron : public QWidget {
public:
    Chevron() {
        setFixedSize(20, 20);
        hideFromAccessibility(this);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(AppColors::secondaryLabel());
        painter.setFont(VrIcons::font(20));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, kChevron.text());
    }
};

} // namespace

// The title is returned without a parent; the layout it is put into gives it one.
QWidget* sectionTitle(const QString& text) {
    auto* title =
        new TextLine(text, withWeight(appTextTheme().labelMedium, 600).font, AppColors::secondaryLabel());
    title->setObjectName(QStringLiteral("sectionTitle"));
    return title;
}

AttentionTileView::AttentionTileView(AttentionTile tile, std::function<void()> onTap, QWidget* parent)
    : Surface(parent), m_tile(std::move(tile)) {
    setObjectName(QStringLiteral("attentionTile"));
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(12);
    auto* icon = new TintedIcon(m_tile.icon, m_tile.tint, 44, 22, 0.14, 12);
    // apply() finds the icon by this name, so the two strings must stay the same.
    icon->setObjectName(QStringLiteral("tileIcon"));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The title's tint is given here and not again in apply(), which is why a view must not be
    // reused for a tile of another tint.
    m_title = new TextLine(QString(), withWeight(text.titleMedium, 600).font, m_tile.tint());
    m_subtitle = new TextLine(QString(), text.bodySmall.font, AppColors::secondaryLabel());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(new Chevron);
    setTapAction(std::move(onTap));
    setIsButton(true);
    // The texts inside are not read one by one; the surface carries a single label, set in
    // apply().
    setExcludeChildSemantics(true);
    setCursor(Qt::PointingHandCursor);
    apply();
    // The decoration is filled with colours taken when it is built, so a new theme means building
    // it again and not just repainting.
    followTheme(this, [this] { apply(); });
}

void AttentionTileView::setTile(const AttentionTile& tile) {
    if (tile == m_tile)
        return;
    m_tile = tile;
    apply();
}

QString AttentionTileView::title() const {
    return m_title->text();
}

QString AttentionTileView::subtitle() const {
    return m_subtitle->text();
}

// Safe to repeat: it replaces the decoration, icon, texts and label from m_tile and adds no
// widgets.
void AttentionTileView::apply() {
    SurfaceDecoration decoration;
    decoration.fill = m_tile.background();
    decoration.border = BorderSide{withOpacity(m_tile.tint(), 0.25), 1};
    decoration.radii = {kTileRadius, kTileRadius, kTileRadius, kTileRadius};
    setDecoration(decoration);
    // The search goes by QWidget because TintedIcon has no Q_OBJECT, which findChild needs for its
    // type. The cast relies on the name "tileIcon" being given to a TintedIcon and nothing else.
    if (auto* icon = findChild<QWidget*>(QStringLiteral("tileIcon")))
        static_cast<TintedIcon*>(icon)->set(m_tile.icon, m_tile.tint);
    m_title->setText(m_tile.title);
    m_subtitle->setText(m_tile.subtitle);
    setSemanticLabel(m_tile.title + QStringLiteral(". ") + m_tile.subtitle);
    update();
}

QWidget* actionTiles(const QList<QuickAction>& actions, const std::function<void(HomeAction)>& run) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("actionTiles"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Each tile gets the same stretch, so the widths stay equal; an empty list gives an empty box.
    for (const QuickAction& action : actions) {
        const HomeAction which = action.action;
        // The callback copies `run` and the action, because the tile outlives both the loop and
        // the arguments of this call.
        auto* tile = new KeyTile(action.icon, action.label, [run, which] { run(which); });
        // The row takes the widget homeTarget() returns, not the tile itself.
        row->addWidget(homeTarget(action.label, tile), 1);
    }
    return box;
}

QWidget* actionShortcut(const QuickAction& action, const std::function<void(HomeAction)>& run) {
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    // The content is inert to mouse and assistive tools: the card around it takes the press, and
    // it is given the label to be read by.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Passes the function itself, without calling it, so that the icon can look the accent up
    // again at each paint.
    column->addWidget(new TintedIcon(action.icon, &AppColors::accent, 36, 20, 0.12, 10), 0, Qt::AlignLeft);
    column->addWidget(new TextLine(action.label, withWeight(text.bodyMedium, 600).font, AppColors::label()));
    const HomeAction which = action.action;
    auto* card = new KeyCard(
        content, [run, which] { run(which); }, QMargins(14, 12, 14, 12), QMargins(), action.label);
    card->setObjectName(QStringLiteral("actionShortcut"));
    return homeTarget(action.label, card);
}

} // namespace verallo
