#include "app/theme/theme.h"

#include "app/theme/focus_ring.h"
#include "app/theme/fonts.h"
#include "app/theme/own_font.h"
#include "app/theme/theme_changes.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

#include <optional>

namespace verallo {

namespace {

TextStyle style(const QString& family, int size, int weight, qreal spacing) {
    return TextStyle{appFont(family, size, weight, spacing), AppColors::label(), 0, weight};
}

QString css(const QColor& color) {
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The text sizes of stock buttons and tab bars at the installed text scale (labelLarge's and bodyMedium's);
// none before a theme is installed.
struct StockTextSizes {
    int button = 0;
    int chipAndTab = 0;
};

StockTextSizes& stockTextSizes() {
    static StockTextSizes sizes;
    return sizes;
}

// Fusion with the application's manners: the kit's focus ring instead of dotted focus rectangles, check
// boxes and switches in the theme's colours, and stock buttons' and tabs' texts at the theme's sizes.
class AppStyle : public QProxyStyle {
    static bool isSwitch(const QWidget* widget) { return widget && widget->property("switch").toBool(); }

    // Track accent when on and track colour when off, thumb onAccent when on. Off, the outline and the thumb
    // take the secondary text colour: a card-coloured thumb on a dark track is all but invisible.
    static void drawSwitch(const QStyleOption* option, QPainter* painter) {
        const bool on = option->state & State_On;
        const QRectF track = QRectF(option->rect).adjusted(1, 1, -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (!(option->state & State_Enabled))
            painter->setOpacity(0.5);
        painter->setPen(on ? QPen(Qt::NoPen) : QPen(AppColors::secondaryLabel(), 1));
        painter->setBrush(on ? AppColors::accent() : AppColors::track());
        painter->drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal d = track.height() - 6;
        const qreal x = on ? track.right() - 3 - d : track.left() + 3;
        painter->setPen(Qt::NoPen);
        painter->setBrush(on ? AppColors::onAccent() : AppColors::secondaryLabel());
        painter->drawEllipse(QRectF(x, track.top() + 3, d, d));
        if (option->state & State_HasFocus) {
            const qreal radius = option->rect.height() / 2.0;
            paintFocusRing(*painter, QRectF(option->rect), {radius, radius, radius, radius});
        }
        painter->restore();
    }

    static void drawCheck(const QStyleOption* option, QPainter* painter) {
        const bool on = option->state & State_On;
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (!(option->state & State_Enabled))
            painter->setOpacity(0.5);
        painter->setPen(on ? QPen(Qt::NoPen) : QPen(AppColors::separator(), 1.5));
        painter->setBrush(on ? AppColors::accent() : AppColors::card());
        painter->drawRoundedRect(box, 6, 6);
        if (option->state & State_HasFocus)
            paintFocusRing(*painter, QRectF(option->rect), {7, 7, 7, 7});
        if (on) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
            tick.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.33);
            painter->setPen(QPen(AppColors::onAccent(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        }
        painter->restore();
    }

    // A stock button's text in labelLarge's size, a chip's and a tab bar's in bodyMedium's, over whatever
    // else the widget's own font says; the sheet's rules give the weights. The style sheet style polishes
    // the base style first, then puts back and keeps the widget's own font: the size goes into that font.
    static void sizeText(QWidget* widget) {
        int size = 0;
        if (qobject_cast<QPushButton*>(widget))
            size = widget->property("chip").toBool() ? stockTextSizes().chipAndTab : stockTextSizes().button;
        else if (qobject_cast<QTabBar*>(widget))
            size = stockTextSizes().chipAndTab;
        if (size == 0)
            return;
        const QVariant kept = widget->property(kSheetKeptFont);
        QFont font = kept.isValid()                          ? kept.value<QFont>()
                     : widget->testAttribute(Qt::WA_SetFont) ? widget->font()
                                                             : QFont();
        if (font.pixelSize() == size && (font.resolveMask() & QFont::SizeResolved))
            return;
        font.setPixelSize(size);
        setOwnFont(widget, font);
    }

public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    using QProxyStyle::polish;
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        sizeText(widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect) {
            // Only push buttons get a ring from here, around the whole button: the rectangle the style
            // offers lies around the label alone.
            if (const auto* button = qobject_cast<const QPushButton*>(widget))
                paintFocusRing(*painter, QRectF(button->rect()),
                               button->property("chip").toBool() ? CornerRadii{16, 16, 16, 16}
                                                                 : kSoftCorners);
            return;
        }
        if (element == PE_IndicatorCheckBox) {
            if (isSwitch(widget))
                drawSwitch(option, painter);
            else
                drawCheck(option, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_IndicatorWidth)
            return isSwitch(widget) ? 40 : 20;
        if (metric == PM_IndicatorHeight)
            return isSwitch(widget) ? 24 : 20;
        if (metric == PM_CheckBoxLabelSpacing)
            return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons || hint == SH_UnderlineShortcut)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QPalette paletteFor() {
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor& color) { p.setColor(role, color); };
    set(QPalette::Window, AppColors::background());
    set(QPalette::WindowText, AppColors::label());
    set(QPalette::Base, AppColors::card());
    set(QPalette::AlternateBase, AppColors::fill());
    set(QPalette::Text, AppColors::label());
    set(QPalette::PlaceholderText, AppColors::secondaryLabel());
    set(QPalette::Button, AppColors::card());
    set(QPalette::ButtonText, AppColors::label());
    set(QPalette::BrightText, AppColors::danger());
    set(QPalette::Highlight, AppColors::accent());
    set(QPalette::HighlightedText, AppColors::onAccent());
    set(QPalette::Link, AppColors::accent());
    set(QPalette::LinkVisited, AppColors::tintFg());
    set(QPalette::ToolTipBase, AppColors::card());
    set(QPalette::ToolTipText, AppColors::label());
    set(QPalette::Light, AppColors::card());
    set(QPalette::Midlight, AppColors::fill());
    set(QPalette::Mid, AppColors::separator());
    set(QPalette::Dark, AppColors::separator());
    set(QPalette::Shadow, AppColors::separator());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, AppColors::secondaryLabel());
    p.setColor(QPalette::Disabled, QPalette::Button, AppColors::fill());
    p.setColor(QPalette::Disabled, QPalette::Base, AppColors::fill());
    return p;
}

QString styleSheetFor(const AppTheme& theme) {
    const auto& t = theme.text;
    const QString accent = css(AppColors::accent()), card = css(AppColors::card());
    const QString separator = css(AppColors::separator()), label = css(AppColors::label());
    const QString secondary = css(AppColors::secondaryLabel()), fill = css(AppColors::fill());
    const QString soft = QStringLiteral("border-top-left-radius: 20px; border-top-right-radius: 18px; "
                                        "border-bottom-left-radius: 18px; border-bottom-right-radius: 12px;");
    QString sheet;
    // Filled, outlined and text buttons; outlined and text are chosen with the "variant" property.
    // Text sizes stay out of the sheet (AppStyle gives buttons and tabs theirs): the sheet is then the same
    // text at every text scale, and a scale change does not restyle every widget from scratch.
    sheet += QStringLiteral("QPushButton { min-height: 52px; padding: 0 20px; %1 border: none;"
                            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3);"
                            " color: %4; font-weight: %5; }\n")
                 .arg(soft, css(AppColors::accentTop()), accent, css(AppColors::onAccent()))
                 .arg(t.labelLarge.font.weight());
    sheet += QStringLiteral("QPushButton:disabled { background: %1; color: %2; }\n").arg(fill, secondary);
    sheet += QStringLiteral("QPushButton[variant=\"outlined\"] { background: transparent; color: %1;"
                            " border: 1px solid %2; }\n")
                 .arg(accent, separator);
    sheet += QStringLiteral("QPushButton[variant=\"danger\"] { background: %1; color: %2; }\n")
                 .arg(css(AppColors::danger()), css(AppColors::onAccent()));
    // A danger button waiting for its input (a required reason) looks disabled, not ready.
    sheet += QStringLiteral("QPushButton[variant=\"danger\"]:disabled { background: %1; color: %2; }\n")
                 .arg(fill, secondary);
    sheet +=
        QStringLiteral("QPushButton[variant=\"text\"] { background: transparent; color: %1; border: none;"
                       " min-height: 0; padding: 8px 12px; font-weight: 500; }\n")
            .arg(accent);
    // A text button that warns (a missing setting it leads to) has the "tone" property "warning"; an outlined
    // one that destroys (a deletion) the tone "danger".
    sheet += QStringLiteral("QPushButton[variant=\"text\"][tone=\"warning\"] { color: %1; }\n")
                 .arg(css(AppColors::warning()));
    // A text button that takes something back (cancelling an order, unpublishing) has the tone "danger"; a
    // disabled text button is greyed like any other.
    sheet += QStringLiteral("QPushButton[variant=\"text\"][tone=\"danger\"] { color: %1; }\n"
                            "QPushButton[variant=\"text\"]:disabled { color: %2; }\n")
                 .arg(css(AppColors::danger()), secondary);
    sheet +=
        QStringLiteral("QPushButton[variant=\"outlined\"][tone=\"danger\"] { color: %1; border-color: %1; }\n"
                       "QPushButton[variant=\"outlined\"][tone=\"danger\"]:disabled { color: %2;"
                       " border-color: %2; }\n")
            .arg(css(AppColors::danger()), separator);
    // Chips: checkable buttons with the "chip" property.
    sheet +=
        QStringLiteral("QPushButton[chip=\"true\"] { min-height: 0; padding: 8px 10px; border-radius: 16px;"
                       " background: %1; color: %2; border: 1px solid %3; font-weight: 500; }\n")
            .arg(card, label, separator);
    sheet +=
        QStringLiteral("QPushButton[chip=\"true\"]:checked { background: %1; color: %2; border-color: %1;"
                       " font-weight: 600; }\n")
            .arg(accent, css(AppColors::onAccent()));
    // Text inputs.
    sheet += QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
                            " background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                            " padding: 16px; selection-background-color: %4; }\n")
                 .arg(card, label, separator, accent);
    sheet += QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
                            " QDoubleSpinBox:focus, QComboBox:focus { border: 1.5px solid %1; }\n")
                 .arg(accent);
    // A field whose form shows an error at it (LabeledField).
    sheet += QStringLiteral("QLineEdit[fieldError=\"true\"], QPlainTextEdit[fieldError=\"true\"],"
                            " QTextEdit[fieldError=\"true\"] { border: 1.5px solid %1; }\n")
                 .arg(css(AppColors::danger()));
    // Stock drop-downs: no sunken button of the platform inside the rounded field.
    sheet += QStringLiteral("QComboBox::drop-down { border: none; width: 32px; }\n");
    // Pop-up lists of drop-downs: a card with a hairline edge; rows are drawn by their delegate.
    sheet +=
        QStringLiteral("QComboBoxPrivateContainer { background: %1; border: 1px solid %2; padding: 0; }\n"
                       "QComboBox QAbstractItemView { background: %1; color: %3; border: none; padding: 4px;"
                       " outline: none; selection-background-color: %4; selection-color: %3; }\n")
            .arg(card, separator, label, css(withOpacity(AppColors::accent(), 0.12)));
    // Check boxes and switches are drawn by the style; progress bars here.
    sheet += QStringLiteral(
                 "QProgressBar { background: %1; border: none; border-radius: 2px; max-height: 4px;"
                 " text-align: center; }\nQProgressBar::chunk { background: %2; border-radius: 2px; }\n")
                 .arg(css(AppColors::track()), css(AppColors::accent2()));
    // Tabs.
    sheet +=
        QStringLiteral("QTabWidget::pane { border: none; border-top: 1px solid %1; }\n"
                       "QTabBar::tab { background: transparent; color: %2; padding: 10px 16px; border: none;"
                       " border-bottom: 2px solid transparent; font-weight: 600; }\n"
                       "QTabBar::tab:selected { color: %3; border-bottom-color: %3; }\n")
            .arg(separator, secondary, accent);
    // Dividers: horizontal and vertical lines of stock frames.
    sheet += QStringLiteral("QFrame[frameShape=\"4\"] { border: none; background: %1; max-height: 1px; }\n"
                            "QFrame[frameShape=\"5\"] { border: none; background: %1; max-width: 1px; }\n")
                 .arg(separator);
    // Dialogs and cards of stock frames.
    sheet += QStringLiteral("QDialog { background: %1; }\nQFrame[card=\"true\"] { background: %1;"
                            " border: 1px solid %2; border-radius: 18px; }\n")
                 .arg(card, separator);
    // Pop-up menus on the card colour; the highlighted entry tinted with the accent. Entry texts keep the
    // palette's colour, so an entry may carry its own (a danger entry).
    sheet += QStringLiteral("QMenu { background: %1; border: 1px solid %2; padding: 6px 0; }\n"
                            "QMenu::item { padding: 9px 24px 9px 36px; background: transparent; }\n"
                            "QMenu::item:selected { background: %3; }\n"
                            "QMenu::icon, QMenu::indicator { padding-left: 12px; }\n"
                            "QMenu::separator { height: 1px; background: %2; margin: 6px 12px; }\n")
                 .arg(card, separator, css(withOpacity(AppColors::accent(), 0.12)));
    // Scroll bars: a slim rounded handle over the content's own background, no arrows.
    sheet +=
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
                       "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
                       "QScrollBar::handle { background: %1; border-radius: 3px; margin: 2px; }\n"
                       "QScrollBar::handle:vertical { min-height: 32px; }\n"
                       "QScrollBar::handle:horizontal { min-width: 32px; }\n"
                       "QScrollBar::handle:hover { background: %2; }\n"
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }\n"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
            .arg(css(withOpacity(AppColors::secondaryLabel(), 0.35)),
                 css(withOpacity(AppColors::secondaryLabel(), 0.6)));
    sheet += QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; }\n")
                 .arg(card, label, separator);
    return sheet;
}

void restyleShown(QWidget* widget);

// Widgets that were hidden at a change of text size: each is polished again, with what it holds, when it is
// next shown.
class StaleLooks : public QObject {
public:
    void add(QWidget* widget) {
        if (m_widgets.contains(widget))
            return;
        widget->installEventFilter(this);
        m_widgets.insert(
            widget, connect(widget, &QObject::destroyed, this, [this, widget] { m_widgets.remove(widget); }));
    }

    void clear() {
        for (auto it = m_widgets.begin(); it != m_widgets.end(); ++it) {
            it.key()->removeEventFilter(this);
            disconnect(it.value());
        }
        m_widgets.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* widget = static_cast<QWidget*>(watched);
            widget->removeEventFilter(this);
            disconnect(m_widgets.take(widget));
            restyleShown(widget);
        }
        return false;
    }

private:
    QHash<QWidget*, QMetaObject::Connection> m_widgets;
};

StaleLooks& staleLooks() {
    static StaleLooks* looks = new StaleLooks;
    return *looks;
}

// Polishes `widget` again and then its children: under the application style sheet a widget takes its font
// from its parent's at its polish, and only there. A hidden widget waits until it is shown.
void restyleShown(QWidget* widget) {
    if (!widget->isVisible()) {
        staleLooks().add(widget);
        return;
    }
    widget->style()->polish(widget);
    applyThemeColours(widget);
    // Painted widgets take their fonts when they paint, and their sizes from their fonts.
    widget->updateGeometry();
    widget->update();
    QList<QPointer<QWidget>> children;
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            children.append(static_cast<QWidget*>(child));
    for (const QPointer<QWidget>& child : children)
        if (child)
            restyleShown(child);
}

} // namespace

AppTextTheme appTextTheme() {
    AppTextTheme t;
    t.displaySmall = style(kSoraFamily, 32, 700, -1);
    t.headlineMedium = style(kSoraFamily, 26, 600, -0.8);
    t.headlineSmall = style(kInterFamily, 22, 700, -0.4);
    t.titleLarge = style(kInterFamily, 20, 600, -0.3);
    t.titleMedium = style(kInterFamily, 17, 600, -0.2);
    t.bodyLarge = style(kInterFamily, 17, 400, -0.2);
    t.bodyMedium = style(kInterFamily, 15, 400, -0.1);
    t.bodySmall = style(kInterFamily, 13, 400, 0);
    t.labelLarge = style(kInterFamily, 17, 600, -0.2);
    t.labelMedium = style(kInterFamily, 13, 500, 0);
    return t;
}

TextStyle soraStyle(const TextStyle& base, qreal size, qreal letterSpacing, int weight) {
    TextStyle result = base;
    result.font = appFont(kSoraFamily, qRound(size), weight >= 650 ? 700 : 600, letterSpacing);
    result.variationWeight = weight;
    return result;
}

TextStyle withWeight(TextStyle style, int weight) {
    style.font.setWeight(QFont::Weight(weight));
    style.variationWeight = weight;
    return style;
}

TextStyle withColor(TextStyle style, const ThemeColor& color) {
    style.color = color;
    return style;
}

TextStyle withSecondaryColor(TextStyle style) {
    return withColor(std::move(style), AppColors::secondaryLabel());
}

AppTheme buildTheme(Brightness brightness, bool highContrast) {
    setThemeFlags(brightness == Brightness::Dark, highContrast);
    loadAppFonts();
    AppTheme theme;
    theme.dark = themeIsDark();
    theme.highContrast = highContrast;
    theme.palette = paletteFor();
    theme.text = appTextTheme();
    theme.font = theme.text.bodyMedium.font;
    theme.highlightColor = theme.dark ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 20);
    theme.snackBarBackground = theme.dark ? QColor(0x1D, 0x29, 0x44) : QColor(0x0F, 0x17, 0x2A);
    theme.snackBarText = theme.dark ? AppColors::label() : QColor(Qt::white);
    theme.styleSheet = styleSheetFor(theme);
    return theme;
}

void applyTheme(const AppTheme& theme) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Once the style sheet is set, QApplication::style() is the sheet's wrapper around ours, never ours:
    // asking it would install a new style at every change, and restyle every widget from scratch.
    stockTextSizes() = {theme.text.labelLarge.font.pixelSize(), theme.text.bodyMedium.font.pixelSize()};
    static QPointer<QStyle> installed;
    if (!installed) {
        installed = new AppStyle;
        QApplication::setStyle(installed);
    }
    // Setting even an equal palette has every widget resolve its own again.
    static std::optional<QPalette> appliedPalette;
    if (appliedPalette != theme.palette) {
        QApplication::setPalette(theme.palette);
        appliedPalette = theme.palette;
    }
    QApplication::setFont(theme.font);
    // The widgets that keep a font of the theme take it first: each is then polished with it, and the sheet's
    // rules go over it as at a first polish.
    applyThemeFonts();
    if (app->styleSheet() != theme.styleSheet) {
        // Every widget is styled again from scratch, hidden ones too.
        app->setStyleSheet(theme.styleSheet);
        staleLooks().clear();
        // Painted widgets take their colours and fonts when they paint, and their sizes from their fonts.
        for (QWidget* widget : QApplication::allWidgets()) {
            widget->updateGeometry();
            widget->update();
        }
    } else {
        // Only text sizes changed: the widgets on show are polished again, each after its parent; hidden ones
        // when they are next shown.
        for (QWidget* window : QApplication::topLevelWidgets())
            restyleShown(window);
    }
    // What measures or colours widgets does so once they are restyled.
    ThemeChanges::instance().announce();
}

} // namespace verallo
