/*
 * Draws the two forms of the main navigation: a side bar of rows with shortcut hints, and a bottom
 * bar of items with a pill behind the selected one. Both take their labels, icons and order from
 * navTabs() and report a choice through the onSelect callback without changing their own
 * highlight; the owner sets that with setSelectedItem(), which hands it to each row or item. Mouse
 * and keyboard presses meet in accessibleNodePress(). The fonts are measured against the room at
 * hand, so long labels shrink instead of widening a bar.
 */
#include "app/shell/shell_nav.h"

#include "app/theme/theme_changes.h"

#include "app/theme/focus_ring.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/easing.h"
#include "app/ui/ornaments.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/tour_target.h"
#include "app/ui/verallo_mark_painter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

constexpr VrIcon kKeyboardIcon{0xE312};

// Reached with Tab (a click leaves the focus where it is) and pressed with Space or Enter; every other key
// goes on to the shell, whose shortcuts work from here too.
void takeKeyboard(QWidget* widget) {
    widget->setFocusPolicy(Qt::TabFocus);
}

// Shared by the help button, the side rows and the bottom items. An ignored key event is passed by
// Qt to the parent widget, which is how the other keys climb to the shell; an accepted one stops
// here, so the press is not handled a second time further up.
bool pressedByKey(QKeyEvent* event, AccessibleNode& node) {
    if (!isPressKey(*event)) {
        event->ignore();
        return false;
    }
    event->accept();
    node.accessibleNodePress();
    return true;
}

// Counts from 0, unlike the "Ctrl" hints: item 0 is "nav.0" but shows "Ctrl 1".
QString tourId(int item) {
    return QStringLiteral("nav.%1").arg(item);
}

void drawIcon(QPainter& painter, const QRectF& box, VrIcon icon, const QFont& font, const QColor& color) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, icon.text());
}

// The application icon of the side bar header: the brand mark on a rounded tile.
class AppIconView : public QWidget {
public:
    explicit AppIconView(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(36, 36);
        // The name label beside the icon already says what it stands for.
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        const QPainterPath tile = roundedPath(box, {10, 10, 10, 10});
        painter.fillPath(tile, AppColors::background());
        // Clips to the tile, so that the mark cannot paint over the rounded corners.
        painter.setClipPath(tile);
        VeralloMarkPainter::themed(1).paint(painter, box.size());
    }
};

// The "Atajos de teclado" text button at the foot of the side bar. The bar keeps its width, so a label grown
// with the text scale wraps onto a second line and the button grows taller, rather than losing its end.
class HelpButton : public QWidget, public AccessibleNode {
public:
    HelpButton(std::function<void()> onPressed, QWidget* parent)
        : QWidget(parent), m_onPressed(std::move(onPressed)) {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the widget when the mouse enters or leaves it; the underMouse() tint in
        // paintEvent() would otherwise appear late or stay behind. SideNavRow needs it for the
        // same reason.
        setAttribute(Qt::WA_Hover);
        takeKeyboard(this);
        installKitAccessibility();
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Without this flag the layout would not ask heightForWidth(), and a wrapped label would
        // be cut.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // A theme change can alter the height the label needs, and the layout keeps its old
        // measure until it is told.
        followTheme(this, [this] { updateGeometry(); });
    }

    static QString label() { return QStringLiteral("Atajos de teclado  ·  ?"); }

    QSize sizeHint() const override { return {kWidth, heightForWidth(kWidth)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Only the width of this rectangle is used; the height is what is being worked out.
        const QRectF text = textRect(QRectF(0, 0, width, kHeight));
        const qreal needed = QFontMetricsF(labelFont())
                                 .boundingRect(QRectF(0, 0, text.width(), 1e4), kTextFlags, label())
                                 .height();
        // Adds the padding above and below the text and never goes under the normal height: text
        // 16 px high needs 32 and gets 40, while two lines of 32 px in all get 48.
        return std::max(kHeight, int(std::ceil(needed)) + 2 * kPadding);
    }
    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Button; }
    QString accessibleNodeLabel() const override { return label(); }
    bool accessibleNodeExcludesChildren() const override { return true; }
    bool accessibleNodePress() override {
        if (m_onPressed)
            m_onPressed();
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        if (underMouse())
            painter.fillPath(roundedPath(box, {20, 20, 20, 20}), withOpacity(AppColors::accent(), 0.08));
        const QColor color = AppColors::accent();
        drawIcon(painter, iconRect(box), kKeyboardIcon, VrIcons::font(kIconSize), color);
        painter.setFont(labelFont());
        painter.setPen(color);
        painter.drawText(textRect(box), kTextFlags, label());
        if (hasFocus())
            paintFocusRing(painter, box, {20, 20, 20, 20});
    }
    void keyPressEvent(QKeyEvent* event) override { pressedByKey(event, *this); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the button does nothing, so a press can be called off by dragging
        // away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            accessibleNodePress();
    }
    // QWidget ignores a press by default, which would send it on to the parent along with the
    // release that follows; accepting it keeps both here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    static constexpr int kWidth = 208;
    static constexpr int kHeight = 40;
    static constexpr int kPadding = 8;
    static constexpr int kIconSize = 18;
    static constexpr int kTextFlags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap;

    static QFont labelFont() { return appFont(kInterFamily, 13, 600); }
    static QRectF iconRect(const QRectF& box) {
        // The side follows the icon font's actual pixel size, so the box, and the text that starts
        // after it, move with the icon. With an 18 px icon the text starts at 12 + 18 + 8 = 38.
        const qreal side = VrIcons::font(kIconSize).pixelSize();
        return QRectF(12, (box.height() - side) / 2, side, side);
    }
    static QRectF textRect(const QRectF& box) {
        const qreal left = iconRect(box).right() + 8;
        return QRectF(left, kPadding, box.width() - left - 12, box.height() - 2 * kPadding);
    }

private:
    std::function<void()> m_onPressed;
};

} // namespace

// --- SideNavRow

SideNavRow::SideNavRow(int item, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), m_item(item), m_onSelect(std::move(onSelect)) {
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    takeKeyboard(this);
    installKitAccessibility();
    // The animation only ever runs forwards, from no accent bar to the full one; setSelected()
    // drops the bar at once when the row loses the selection.
    m_barAnimation.setStartValue(0.0);
    m_barAnimation.setEndValue(1.0);
    connect(&m_barAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_bar = value.toReal();
        update();
    });
    TourTarget::attach(this, tourId(item));
}

void SideNavRow::setSelected(bool selected, bool animate) {
    // A repeated call leaves a running animation alone instead of starting it over.
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Stopped before m_bar is written, or a late step of the old run would overwrite the value set
    // below.
    m_barAnimation.stop();
    const int duration = animate ? motionDur(kBarMs) : 0;
    // A row being deselected, a change without animation and a duration of 0 all take the else
    // branch and jump to the final state.
    if (selected && duration > 0) {
        m_bar = 0;
        m_barAnimation.setDuration(duration);
        m_barAnimation.start();
    } else {
        m_bar = selected ? 1 : 0;
    }
    update();
}

QString SideNavRow::accessibleNodeLabel() const {
    return navTabs()[size_t(m_item)].label;
}

bool SideNavRow::accessibleNodePress() {
    if (m_onSelect)
        m_onSelect(m_item);
    return true;
}

void SideNavRow::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void SideNavRow::keyPressEvent(QKeyEvent* event) {
    pressedByKey(event, *this);
}

void SideNavRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        accessibleNodePress();
}

// Works out every rectangle, font and text of the row in one place, from its current size and
// selection. paintEvent() draws from the result and shownLabel() reads it, so the text reported is
// the text drawn. Nothing is cached: a change of theme, size or selection needs only a repaint.
SideNavRow::Parts SideNavRow::layoutParts() const {
    Parts parts;
    const QRectF box = rect();
    const qreal iconSize = VrIcons::font(kIconSize).pixelSize();
    parts.icon = QRectF(16, (box.height() - iconSize) / 2, iconSize, iconSize);

    parts.hintFont = appFont(kInterFamily, 11, 500);
    parts.hintText = QStringLiteral("Ctrl %1").arg(m_item + 1);
    const qreal hintWidth = QFontMetricsF(parts.hintFont).horizontalAdvance(parts.hintText);
    // Ends 16 px before the right edge, whatever the width of the hint.
    parts.hint = QRectF(box.width() - 16 - hintWidth, 0, hintWidth, box.height());

    // Measured against the widest hint, every row gives its label the same room.
    qreal widestHint = 0;
    for (int item = 0; item < kNavItemCount; ++item)
        widestHint = std::max(
            widestHint,
            QFontMetricsF(parts.hintFont).horizontalAdvance(QStringLiteral("Ctrl %1").arg(item + 1)));
    const QString& text = navTabs()[size_t(m_item)].label;
    const qreal labelLeft = parts.icon.right() + 14;
    // Between icon and hint, with 8 px before the hint. In a row 216 px wide with a 22 px icon and
    // a widest hint of 36, the label starts at 52 and has 216 - 16 - 36 - 8 - 52 = 104 px; without
    // the hint it has 148.
    parts.label = QRectF(labelLeft, 0, box.width() - 16 - widestHint - 8 - labelLeft, box.height());
    parts.labelFont = labelFont(parts.label.width());
    // Where the labels would be drawn smaller than at the normal text size, the hints make room for them:
    // the destinations are what the bar is read for, and "Atajos de teclado" lists the keys.
    if (parts.labelFont.pixelSize() < qRound(appTextTheme().bodyLarge.font.baseSize())) {
        parts.showsHint = false;
        parts.label.setWidth(box.width() - 16 - labelLeft);
        parts.labelFont = labelFont(parts.label.width());
    }
    // The weight is set last: labelFont() returns the size that fits in bold, so a row changes
    // weight but not size when selected. The label is then cut with the final font, as bold text
    // is wider.
    parts.labelFont.setWeight(m_selected ? QFont::Bold : QFont::Medium);
    parts.labelText = elidedText(QFontMetricsF(parts.labelFont), text, parts.label.width());
    return parts;
}

QFont SideNavRow::labelFont(qreal room) {
    // The bar's width is fixed: grown with the text scale, the labels give back what the longest of them
    // needs to fit in bold (the selected row's), down to four fifths of their size at scale 1, before any is
    // cut; all of them together, so that the bar reads in one size.
    const ThemeFont bodyLarge = appTextTheme().bodyLarge.font;
    QFont bold = bodyLarge;
    bold.setWeight(QFont::Bold);
    qreal natural = 0;
    for (const NavTab& tab : navTabs())
        natural = std::max(natural, QFontMetricsF(bold).horizontalAdvance(tab.label));
    // Scales by the ratio of room to need. With a 20 px font whose base is 16, a longest label of
    // 200 px and 150 px of room, the size becomes 15. With 110 px of room it would be 11, but the
    // floor of 13 holds and the label is elided later.
    QFont font = bodyLarge;
    if (natural > room)
        font.setPixelSize(
            std::max(qRound(bodyLarge.baseSize() * 0.8), int(bodyLarge.pixelSize() * room / natural)));
    return font;
}

QString SideNavRow::shownLabel() const {
    return layoutParts().labelText;
}

void SideNavRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const QPainterPath shape = roundedPath(box, {12, 12, 12, 12});
    // The selection tint takes precedence, so a selected row looks the same under the mouse.
    if (m_selected)
        painter.fillPath(shape, AppColors::tintBg());
    else if (underMouse())
        painter.fillPath(shape, withOpacity(AppColors::label(), 0.04));
    if (m_bar > 0) {
        // The accent bar grows from its middle: at m_bar = 0.5 it has half its height and is still
        // centred in the row.
        const qreal height = kBarHeight * m_bar;
        painter.fillPath(roundedPath(QRectF(4, (box.height() - height) / 2, 3, height), {3, 3, 3, 3}),
                         AppColors::accent());
    }
    const NavTab& tab = navTabs()[size_t(m_item)];
    const Parts parts = layoutParts();
    drawIcon(painter, parts.icon, m_selected ? tab.selectedIcon : tab.icon, VrIcons::font(kIconSize),
             m_selected ? AppColors::accent() : AppColors::secondaryLabel());
    if (parts.showsHint) {
        painter.setFont(parts.hintFont);
        painter.setPen(withOpacity(AppColors::secondaryLabel(), 0.7 * AppColors::secondaryLabel().alphaF()));
        painter.drawText(parts.hint, Qt::AlignVCenter | Qt::AlignRight, parts.hintText);
    }
    painter.setFont(parts.labelFont);
    painter.setPen(m_selected ? AppColors::accent() : AppColors::label());
    painter.drawText(parts.label, Qt::AlignVCenter | Qt::AlignLeft, parts.labelText);
    if (hasFocus())
        paintFocusRing(painter, box, {12, 12, 12, 12});
}

// --- SideNav

SideNav::SideNav(std::function<void(int)> onSelect, std::function<void()> onShowHelp, QWidget* parent)
    : QWidget(parent) {
    setFixedWidth(kWidth);
    // Painted first so that it lies behind the rows; it takes no taps.
    m_wedges = new WedgesView(WedgesPainter{AppColors::card(), kWedgesOpacity}, this);
    m_wedges->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 24, 20, 18);
    headerRow->setSpacing(12);
    headerRow->addWidget(new AppIconView(header));
    auto* name = new QLabel(QStringLiteral("Verallo"), header);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("sideNavName"));
    setTextStyle(name, withWeight(appTextTheme().titleMedium, 700));
    headerRow->addWidget(name, 1);
    column->addWidget(header);

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(12, 0, 12, 0);
    rows->setSpacing(2);
    for (int i = 0; i < kNavItemCount; ++i) {
        // Each row keeps its own copy of the callback, so it must not be moved inside the loop;
        // the help callback has a single user and is moved.
        m_rows[size_t(i)] = new SideNavRow(i, onSelect, this);
        rows->addWidget(m_rows[size_t(i)]);
    }
    column->addLayout(rows);
    // Takes all the spare height, which holds the rows at the top and the help button at the foot.
    column->addStretch(1);

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(12, 0, 12, 14);
    m_helpButton = new HelpButton(std::move(onShowHelp), this);
    TourTarget::attach(m_helpButton, QStringLiteral("nav.atajos"));
    foot->addWidget(m_helpButton);
    column->addLayout(foot);
}

void SideNav::setSelectedItem(int item) {
    // A negative m_selected means that nothing was selected yet, so the first selection appears
    // without animation.
    const bool first = m_selected < 0;
    m_selected = item;
    // Every row is told, but those whose state stays the same return early; a move from item 0 to
    // item 3 touches two rows.
    for (auto* row : m_rows)
        row->setSelected(row->item() == item, !first);
}

void SideNav::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::card());
}

void SideNav::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Hands over the card colour again, as the painter given before keeps the colour it was built
    // with.
    m_wedges->setWedges(WedgesPainter{AppColors::card(), kWedgesOpacity});
    // The wedges are not part of the column layout, so their band is placed by hand along the
    // bottom edge and kept below the rows in stacking order.
    m_wedges->setGeometry(0, height() - kWedgesBand, width(), kWedgesBand);
    m_wedges->lower();
}

// --- NavItem

NavItem::NavItem(int item, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), m_item(item), m_onSelect(std::move(onSelect)) {
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    takeKeyboard(this);
    installKitAccessibility();
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // m_progress is the state that gets drawn, from 0 for no pill to 1 for the full one, and
        // each step needs a repaint to be seen.
        m_progress = value.toReal();
        update();
    });
    TourTarget::attach(this, tourId(item));
}

void NavItem::setSelected(bool selected, bool animate) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_animation.stop();
    const int duration = animate ? motionDur(kAnimationMs) : 0;
    if (duration > 0) {
        m_animation.setDuration(duration);
        // Starts from what is on screen, in both directions: an item deselected while its pill is
        // at 0.4 shrinks from 0.4 to 0 without a jump.
        m_animation.setStartValue(m_progress);
        m_animation.setEndValue(selected ? 1.0 : 0.0);
        m_animation.start();
    } else {
        m_progress = selected ? 1 : 0;
    }
    update();
}

qreal NavItem::pillWidth() const {
    // Leaves 2 px free on each side at full width: an item 80 px wide has a pill of 76, and of 38
    // at half progress. A width under 4 gives 0 rather than a negative pill.
    return std::max(0, width() - 4) * m_progress;
}

QFont NavItem::labelFont() const {
    // The bar keeps its size: its labels and icons never grow with the text scale.
    QFont font = appFont(kInterFamily, 11, m_selected ? 700 : 600, -0.1).atBaseSize();
    const QString& label = navTabs()[size_t(m_item)].label;
    // Each item shrinks its own label by itself, unlike the side rows, which share one size. An
    // item 64 px wide has 60 px of room, so a label needing 66 goes from 11 px to 10. The lower
    // bounds of 1 keep the size valid while the item has no real width yet.
    const qreal room = std::max(1, width() - 4);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(label);
    if (natural > room)
        font.setPixelSize(std::max(1, int(11 * room / natural)));
    return font;
}

QString NavItem::accessibleNodeLabel() const {
    return navTabs()[size_t(m_item)].label;
}

bool NavItem::accessibleNodePress() {
    if (m_onSelect)
        m_onSelect(m_item);
    return true;
}

void NavItem::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void NavItem::keyPressEvent(QKeyEvent* event) {
    pressedByKey(event, *this);
}

void NavItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        accessibleNodePress();
}

void NavItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const qreal pill = pillWidth();
    // Drawn before the icon and the label, which must lie on top of it.
    if (pill > 0) {
        const QRectF shape((box.width() - pill) / 2, (box.height() - kPillHeight) / 2, pill, kPillHeight);
        painter.fillPath(roundedPath(shape, {18, 18, 18, 18}),
                         withOpacity(AppColors::accent(), themeIsDark() ? 0.18 : 0.11));
    }
    const NavTab& tab = navTabs()[size_t(m_item)];
    const QColor color = m_selected ? AppColors::accent() : AppColors::secondaryLabel();
    const QFont font = labelFont();
    const qreal labelHeight = QFontMetricsF(font).height();
    // Centres the icon (24), the gap (2) and the label as one block. In a box 56 px high with a
    // label of 14, the icon starts at 8 and the label at 34, which is the top + 26 used below.
    const qreal top = (box.height() - 24 - 2 - labelHeight) / 2;
    drawIcon(painter, QRectF(0, top, box.width(), 24), m_selected ? tab.selectedIcon : tab.icon,
             VrIcons::font(24).atBaseSize(), color);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(2, top + 26, box.width() - 4, labelHeight), Qt::AlignCenter, tab.label);
    if (hasFocus()) {
        // The ring follows the pill at its full width, not its current one, so an item that is
        // focused but not selected has a visible ring too.
        const QRectF pillBox(2, (box.height() - kPillHeight) / 2, box.width() - 4, kPillHeight);
        paintFocusRing(painter, pillBox, {18, 18, 18, 18});
    }
}

// --- AppNavigationBar

AppNavigationBar::AppNavigationBar(std::function<void(int)> onSelect, int selectedItem, QWidget* parent)
    : QWidget(parent) {
    // The widget is taller than the bar it draws: the inset below stays unpainted, so the bar
    // seems to float.
    setFixedHeight(kBarHeight + kBottomInset);
    for (int i = 0; i < kNavItemCount; ++i)
        m_items[size_t(i)] = new NavItem(i, onSelect, this);
    // Must come after the loop, since it goes through all the items.
    setSelectedItem(selectedItem);
}

void AppNavigationBar::setSelectedItem(int item) {
    // The first selection shows at once; only later changes animate.
    const bool first = m_selected < 0;
    m_selected = item;
    for (auto* navItem : m_items)
        navItem->setSelected(navItem->item() == item, !first);
}

QRect AppNavigationBar::barRect() const {
    // The bar starts at the widget's top edge and is inset only at the sides and below. Painting
    // and item placement both use this rectangle, so they cannot drift apart.
    return QRect(kSideInset, 0, std::max(0, width() - 2 * kSideInset), kBarHeight);
}

void AppNavigationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect bar = barRect();
    const int inner = std::max(0, bar.width() - 12);
    const qreal itemWidth = inner / qreal(kNavItemCount);
    for (int i = 0; i < kNavItemCount; ++i) {
        // Both edges are rounded from the running total, so each item begins exactly where the one
        // before ends. With 303 px inside, the items are 60.6 wide and the edges fall at 0, 61,
        // 121, 182, 242 and 303: widths of 61 or 60, with no gap and nothing lost at the end.
        const int left = bar.left() + 6 + int(std::round(i * itemWidth));
        const int right = bar.left() + 6 + int(std::round((i + 1) * itemWidth));
        m_items[size_t(i)]->setGeometry(left, bar.top() + (kBarHeight - NavItem::kHeight) / 2, right - left,
                                        NavItem::kHeight);
    }
}

void AppNavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedPath(QRectF(barRect()), {kRadius, kRadius, kRadius, kRadius});
    ShadowList shadows;
    if (themeIsDark())
        shadows = {{QColor(0, 0, 0, 0x66), {0, 10}, 28, 0}};
    else
        shadows = {{QColor(0x1B, 0x2A, 0x4A, 0x14), {0, 1}, 3, 0},
                   {QColor(0x1B, 0x2A, 0x4A, 0x26), {0, 12}, 32, 0}};
    // Painted first, so that the bar's own fill covers whatever part of the shadow falls under it.
    paintShadows(painter, QRectF(barRect()), {kRadius, kRadius, kRadius, kRadius}, shadows);
    // Widgets cannot blur what lies behind them. The bar sits below the content, over the plain page
    // background, so the blurred backdrop would be that background: paint it, then the glass over it.
    painter.fillPath(shape, AppColors::background());
    painter.fillPath(shape, AppColors::glass());
    painter.setPen(QPen(AppColors::glassEdge(), 1));
    // Moved in by half the pen's width, so the 1 px edge lies wholly inside the bar instead of
    // straddling its border.
    painter.drawPath(
        roundedPath(QRectF(barRect()).adjusted(0.5, 0.5, -0.5, -0.5), {kRadius, kRadius, kRadius, kRadius}));
}

AppNavigationBar* appNavigationBar(QWidget* context, std::function<void(int)> onSelect, int selectedItem) {
    // `context` becomes the parent and so owns the bar.
    return new AppNavigationBar(std::move(onSelect), selectedItem, context);
}

} // namespace verallo
