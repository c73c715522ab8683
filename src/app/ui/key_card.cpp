/*
 * Draws the tappable card and the shortcut tile built on it. A card keeps its child, its tap
 * action and its kind, and a change of action, kind or theme goes through refresh(), which hands
 * the surface its decoration and tap state anew. The tile is a List card whose child paints the
 * icon and the label itself. That child wraps the label with the same code for its size hint and
 * for its painting, so the two agree on the number of lines at a given width.
 */
#include "app/ui/key_card.h"

#include "app/theme/painting.h"
#include "app/theme/theme_changes.h"

#include "app/theme/theme.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace verallo {

namespace {

// The content of a tile: painted, and silent for screen readers (the card's label speaks for it).
class TileContent : public QWidget {
public:
    TileContent(VrIcon icon, QString label, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_label(std::move(label)) {
        hideFromAccessibility(this);
        // Presses fall through to the card underneath, which holds the tap action.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setMinimumHeight(100);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    // The hint is worked out for a width of 96 and never drops below 100. With a 20 pixel font a
    // line takes 23, so one line needs 48 + 8 + 23 = 79 and gets 100, while two lines need 102 and
    // get 102.
    QSize sizeHint() const override { return {96, std::max(100, int(std::ceil(contentHeight(96))))}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto lines = layoutLines(width());
        const qreal height = 48 + 8 + lines.size() * lineHeight();
        // Centres the square, the gap and the lines as one block: in a height of 120, a block of
        // 79 starts at 20.5. When the block is taller than the widget it starts at the top edge,
        // so the icon stays whole and the text is what gets cut.
        qreal y = std::max(0.0, (this->height() - height) / 2);
        const QRectF square((width() - 48) / 2.0, y, 48, 48);
        QLinearGradient gradient(square.topLeft(), square.bottomRight());
        gradient.setColorAt(0, withOpacity(AppColors::accent(), 0.18));
        gradient.setColorAt(1, withOpacity(AppColors::accent(), 0.07));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(square, 16, 16);
        painter.setPen(AppColors::accent());
        painter.setFont(VrIcons::font(24));
        painter.drawText(square, Qt::AlignCenter, m_icon.text());
        painter.setFont(font());
        painter.setPen(AppColors::label());
        y += 48 + 8;
        for (const auto& line : lines) {
            painter.drawText(QRectF(0, y, width(), lineHeight()), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += lineHeight();
        }
    }

private:
    QFont font() const { return withWeight(appTextTheme().bodyMedium, 500).font; }
    // Relies on a theme font sized in pixels: for a font sized in points, pixelSize() returns -1
    // and the height would turn negative.
    qreal lineHeight() const { return 1.15 * font().pixelSize(); }
    qreal contentHeight(int width) const { return 48 + 8 + layoutLines(width).size() * lineHeight(); }

    // At most two lines; the second ends with an ellipsis when the label needs more.
    QStringList layoutLines(int width) const {
        QStringList lines;
        QTextLayout layout(m_label, font());
        QTextOption option(Qt::AlignHCenter);
        // A word wider than the tile is broken inside the word instead of running over the edges.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it has to be set before the
            // line's start and length are read and before the next line is created.
            line.setLineWidth(width);
            // One line is already stored, so this is the second and last. It takes all the text
            // that remains, not just its own share, because elidedText() can end it with an
            // ellipsis only if it sees the part that does not fit.
            if (lines.size() == 1) {
                const QString rest = m_label.mid(line.textStart()).trimmed();
                lines.append(elidedText(QFontMetricsF(font()), rest, width));
                break;
            }
            lines.append(m_label.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    }

    VrIcon m_icon;
    QString m_label;
};

} // namespace

// The child may be null, which leaves an empty card; otherwise the layout makes it a child widget
// of the card. The margin goes to the surface and also into the layout, since the surface is drawn
// inset by it: with a margin of 4 and a padding of 12, the child starts 16 from the widget's edge.
KeyCard::KeyCard(QWidget* child, std::function<void()> onTap, QMargins padding, QMargins margin,
                 QString semanticLabel, KeyCardKind kind, QWidget* parent)
    : Surface(parent), m_child(child), m_onTap(std::move(onTap)), m_kind(kind) {
    setOuterMargin(margin);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin + padding);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
    setSemanticLabel(semanticLabel);
    refresh();
    // decorationFor() looks at the dark flag at the moment it is called, so a change of theme has
    // to build the decoration again.
    followTheme(this, [this] { refresh(); });
}

void KeyCard::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    refresh();
}

void KeyCard::setKind(KeyCardKind kind) {
    m_kind = kind;
    refresh();
}

// Starts from a default decoration and sets what the kind needs, so a field left out of a case
// keeps its default.
SurfaceDecoration KeyCard::decorationFor(KeyCardKind kind) {
    SurfaceDecoration d;
    switch (kind) {
    case KeyCardKind::List:
        d.fill = AppColors::card();
        d.border = BorderSide{AppColors::separator(), 1};
        // The List card casts shadows in the light theme alone. The colours are written with the
        // alpha first: 0x14 is 20 of 255, about 8 %, and 0x0F is 15 of 255, about 6 %.
        if (!themeIsDark())
            d.shadows = {BoxShadow{QColor::fromString(QLatin1String("#141B2A4A")), QPointF(0, 1), 2, 0},
                         BoxShadow{QColor::fromString(QLatin1String("#0F1B2A4A")), QPointF(0, 8), 22, 0}};
        d.radii = {22, 16, 16, 8};
        break;
    case KeyCardKind::Hero: {
        const auto hero = AppColors::heroGradient();
        d.gradient = SurfaceGradient{hero.from, hero.to, true};
        if (themeIsDark())
            d.border = BorderSide{AppColors::glowEdge(), 1};
        d.shadows = AppShadow::hero();
        d.radii = {32, 22, 22, 8};
        d.ornament = HalfDotDecor{withOpacity(AppColors::accent(), themeIsDark() ? 0.16 : 0.08),
                                  Qt::AlignTop | Qt::AlignRight, 76};
        break;
    }
    case KeyCardKind::Notice:
        d.fill = AppColors::warmSoft();
        d.border = BorderSide{AppColors::warmEdge(), 1};
        d.radii = {22, 16, 16, 8};
        d.ornament =
            HalfDotDecor{withOpacity(AppColors::warmFill(), 0.28), Qt::AlignBottom | Qt::AlignRight, 44};
        break;
    }
    return d;
}

void KeyCard::refresh() {
    setDecoration(decorationFor(m_kind));
    setTapAction(m_onTap);
    // Without an action the card is not announced as a button and shows the plain arrow, yet it
    // stays enabled: a card that merely shows something is not a disabled one.
    setIsButton(static_cast<bool>(m_onTap));
    setSurfaceEnabled(true);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The label is copied to the content and to the card before it is moved into the member. This
// order holds because a base class is initialised before the members.
KeyTile::KeyTile(VrIcon icon, QString label, std::function<void()> onTap, QWidget* parent)
    : KeyCard(new TileContent(icon, label, nullptr), std::move(onTap), QMargins(8, 14, 8, 14), QMargins(),
              label, KeyCardKind::List, parent),
      m_label(std::move(label)) {}

} // namespace verallo
