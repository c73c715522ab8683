/*
 * Draws the widgets of the app's kit on captioned sheets and saves them at one and two times their
 * size in four themes. The functions ending in Elements describe what goes on a sheet: how to make
 * a widget, what to do once it is shown, and whether it should stay blank. sheets() gathers them,
 * and the parameterised test lays them out, shows them, runs those steps, draws the page and looks
 * at each widget's own rectangle. Animations are set to a chosen time instead of being waited for.
 * The theme must be applied before an element list is built, because some lists read its text
 * styles at once.
 */
#include "gallery_support.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/accordion_section.h"
#include "app/ui/animated_size.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/celebrations.h"
#include "app/ui/dot_grid.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/large_title.h"
#include "app/ui/offline_banner.h"
#include "app/ui/ornaments.h"
#include "app/ui/password_field.h"
#include "app/ui/press_effects.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/rolling_number.h"
#include "app/ui/screen_intro.h"
#include "app/ui/shake.h"
#include "app/ui/skeleton.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/stat_card.h"
#include "app/ui/success_check.h"
#include "app/ui/tile_icon.h"
#include "app/ui/verallo_intro.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/verallo_mark_painter.h"
#include "core/money/decimal.h"
#include "core/time/clock.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace verallo;
using namespace verallo::test;

namespace {

// A painter shown as a widget of a fixed size.
class PaintBox : public QWidget {
public:
    // The size is fixed because a bare widget has no size hint of its own, and the layout would
    // have nothing to go by. `paint` is called unchecked at each paint, so it must hold a
    // function.
    PaintBox(QSize size, std::function<void(QPainter&, QSizeF)> paint) : m_paint(std::move(paint)) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_paint(painter, size());
    }

private:
    std::function<void(QPainter&, QSizeF)> m_paint;
};

// One cell of a sheet. The functions run after the list that made them has been returned, so they
// must capture by value whatever they need.
struct Element {
    QString name;
    // Makes a new widget at each call. The sheet puts it in a layout, which gives it a parent that
    // deletes it.
    std::function<QWidget*()> make;
    // Runs once the sheet is shown: presses, steps animations.
    std::function<void(QWidget*)> prepare = {};
    // What the blank check expects. It is compared for equality, so an element marked blank that
    // does draw something fails as well.
    bool drawsNothing = false;
};

struct Sheet {
    QString name;
    // Used as a divisor when the cells are placed, so it must be above zero.
    int columns;
    // A function and not a finished list, so that the elements are made after the theme has been
    // applied and once more for each theme.
    std::function<std::vector<Element>()> elements;
};

struct ThemeCase {
    QString name;
    Brightness brightness;
    bool highContrast;
    // Found by GoogleTest through the argument's type; it makes a failed case print its theme's
    // name instead of raw bytes.
    friend void PrintTo(const ThemeCase& theme, std::ostream* out) { *out << theme.name.toStdString(); }
};

void press(QWidget* widget) {
    auto* surface = qobject_cast<Surface*>(widget);
    // A failed ASSERT leaves this function but not the test that called it, so the rest of the
    // sheet is still prepared.
    ASSERT_NE(surface, nullptr);
    // Presses at the centre of the drawn box, which need not be the centre of the widget. No
    // release follows, so the surface stays held down for the picture.
    QTest::mousePress(surface, Qt::LeftButton, {}, surface->boxRect().center().toPoint());
    // The press starts these animations; moving them to their end shows the settled pressed look
    // and not its first frame.
    surface->scaleAnimation()->setCurrentTime(surface->scaleAnimation()->duration());
    surface->veilAnimation()->setCurrentTime(surface->veilAnimation()->duration());
}

// `x` is the share of one cycle: 0.3 stands three tenths of the way through. The widget may
// contain the loader, as a loading button does, or be the loader itself.
void holdLoaderAt(QWidget* widget, qreal x) {
    auto* loader = widget->findChild<VeralloLoader*>();
    if (!loader)
        loader = qobject_cast<VeralloLoader*>(widget);
    ASSERT_NE(loader, nullptr);
    loader->cycle()->setCurrentTime(int(x * VeralloLoader::kCycleMs));
    // Paused so that events run later, before or during the drawing, cannot carry it on from the
    // chosen moment.
    loader->cycle()->pause();
}

// A callback that does nothing but is not empty. Buttons without one are shown here as inert, so a
// button meant to look usable needs this.
std::function<void()> noop() {
    return [] {};
}

// Each variant gives four states, and the sheet has four columns, so a variant fills one row.
// Adding a state means changing the column count in sheets() to keep that.
std::vector<Element> buttonElements() {
    std::vector<Element> rows;
    const std::pair<KeyVariant, QString> variants[] = {{KeyVariant::Primary, QStringLiteral("primary")},
                                                       {KeyVariant::Success, QStringLiteral("success")},
                                                       {KeyVariant::Secondary, QStringLiteral("secondary")},
                                                       {KeyVariant::Quiet, QStringLiteral("quiet")}};
    for (const auto& entry : variants) {
        // Copied out of the local array because the lambdas run after this function has returned
        // and the array is gone.
        const KeyVariant variant = entry.first;
        const QString name = entry.second;
        rows.push_back({name, [variant] {
                            return new KeyButton({.label = QStringLiteral("Cobrar"),
                                                  .onPressed = noop(),
                                                  .icon = VrIcons::cart,
                                                  .variant = variant});
                        }});
        rows.push_back({name + QStringLiteral(" pulsado"),
                        [variant] {
                            return new KeyButton({.label = QStringLiteral("Cobrar"),
                                                  .onPressed = noop(),
                                                  .icon = VrIcons::cart,
                                                  .variant = variant});
                        },
                        press});
        rows.push_back({name + QStringLiteral(" cargando"),
                        [variant] {
                            return new KeyButton({.label = QStringLiteral("Cobrar"),
                                                  .onPressed = noop(),
                                                  .variant = variant,
                                                  .loading = true});
                        },
                        [](QWidget* w) { holdLoaderAt(w, 0.3); }});
        // Differs from the first state in having no onPressed, which is what makes the button
        // inert.
        rows.push_back({name + QStringLiteral(" inerte"), [variant] {
                            return new KeyButton({.label = QStringLiteral("Cobrar"),
                                                  .icon = VrIcons::cart,
                                                  .variant = variant});
                        }});
    }
    rows.push_back({QStringLiteral("compact"), [] {
                        return new KeyButton({.label = QStringLiteral("Añadir"),
                                              .onPressed = noop(),
                                              .icon = VrIcons::add,
                                              .variant = KeyVariant::Secondary,
                                              .compact = true});
                    }});
    rows.push_back({QStringLiteral("iconOnly"), [] {
                        return new KeyButton({.label = QStringLiteral("Buscar"),
                                              .onPressed = noop(),
                                              .icon = VrIcons::search,
                                              .variant = KeyVariant::Quiet,
                                              .iconOnly = true});
                    }});
    // Asks for an icon-only button but gives no icon, to show what is drawn when there is nothing
    // to put in its place.
    rows.push_back({QStringLiteral("iconOnly sin icono"), [] {
                        return new KeyButton({.label = QStringLiteral("Buscar"),
                                              .onPressed = noop(),
                                              .variant = KeyVariant::Quiet,
                                              .iconOnly = true});
                    }});
    rows.push_back({QStringLiteral("leading"), [] {
                        auto* button = new KeyButton({.label = QStringLiteral("Pagar con Zelle"),
                                                      .onPressed = noop(),
                                                      .icon = VrIcons::cart,
                                                      .variant = KeyVariant::Secondary});
                        // The button has an icon as well as this painted dot, so the picture shows
                        // how the two inputs are handled together.
                        button->setLeading(new PaintBox(QSize(22, 22), [](QPainter& p, QSizeF s) {
                            p.setRenderHint(QPainter::Antialiasing);
                            p.setBrush(QColor(0x74, 0x1E, 0xD6));
                            p.setPen(Qt::NoPen);
                            p.drawEllipse(QRectF(QPointF(0, 0), s));
                        }));
                        return button;
                    }});
    rows.push_back({QStringLiteral("elipsis"), [] {
                        auto* button =
                            new KeyButton({.label = QStringLiteral("Registrar la venta completa ahora"),
                                           .onPressed = noop(),
                                           .icon = VrIcons::check,
                                           .variant = KeyVariant::Success});
                        // Narrower than the long label needs, so the text has to be shortened.
                        button->setFixedWidth(190);
                        return button;
                    }});
    rows.push_back({QStringLiteral("expand"), [] {
                        auto* button = new KeyButton(
                            {.label = QStringLiteral("Continuar"), .onPressed = noop(), .expand = true});
                        // Wider than its label needs, so that the extra room `expand` is about can
                        // be seen.
                        button->setMinimumWidth(300);
                        return button;
                    }});
    return rows;
}

QWidget* cardBody(const QString& title, const QString& detail) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    // The card around it brings its own padding, 18 pixels a side in these sheets; margins here
    // would add to it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const auto text = appTextTheme();
    layout->addWidget(oneLineLabel(title, text.titleMedium));
    // A copy of the style, so recolouring the second line leaves the shared text theme as it was.
    auto secondary = text.bodySmall;
    secondary.color = AppColors::secondaryLabel();
    layout->addWidget(oneLineLabel(detail, secondary));
    body->setMinimumWidth(220);
    return body;
}

// Each kind of card appears at rest and held down, followed by the tiles. The resting card is
// given a null callback, while the pressed one gets noop() so that it has something to respond to.
std::vector<Element> cardElements() {
    std::vector<Element> rows;
    const std::pair<KeyCardKind, QString> kinds[] = {{KeyCardKind::List, QStringLiteral("list")},
                                                     {KeyCardKind::Hero, QStringLiteral("hero")},
                                                     {KeyCardKind::Notice, QStringLiteral("notice")}};
    for (const auto& entry : kinds) {
        const KeyCardKind kind = entry.first;
        const QString name = entry.second;
        rows.push_back({name, [kind] {
                            return new KeyCard(
                                cardBody(QStringLiteral("Ventas de hoy"), QStringLiteral("12 tickets")),
                                nullptr, QMargins(18, 18, 18, 18), QMargins(), QString(), kind);
                        }});
        rows.push_back({name + QStringLiteral(" pulsada"),
                        [kind] {
                            return new KeyCard(
                                cardBody(QStringLiteral("Cliente"), QStringLiteral("Debe 1.250 CUP")), noop(),
                                QMargins(18, 18, 18, 18), QMargins(), QString(), kind);
                        },
                        press});
    }
    rows.push_back({QStringLiteral("tile"), [] {
                        auto* tile = new KeyTile(VrIcons::inventory, QStringLiteral("Inventario"), noop());
                        tile->setFixedWidth(120);
                        return tile;
                    }});
    rows.push_back({QStringLiteral("tile pulsado"),
                    [] {
                        auto* tile = new KeyTile(VrIcons::receipt, QStringLiteral("Tickets"), noop());
                        tile->setFixedWidth(120);
                        return tile;
                    },
                    press});
    rows.push_back({QStringLiteral("tile dos líneas"), [] {
                        auto* tile =
                            new KeyTile(VrIcons::settings,
                                        QStringLiteral("Ajustes de impresión y tickets largos"), noop());
                        // At 120 pixels the long title does not fit on one line, which is the case
                        // this element is for.
                        tile->setFixedWidth(120);
                        return tile;
                    }});
    return rows;
}

std::vector<Element> brandElements() {
    std::vector<Element> rows;
    const std::pair<VeralloSize, QString> sizes[] = {{VeralloSize::Small, QStringLiteral("small")},
                                                     {VeralloSize::Medium, QStringLiteral("medium")},
                                                     {VeralloSize::Large, QStringLiteral("large")}};
    // Three sizes at three moments make nine loaders. The moments are spread over the cycle so
    // that its different stages can be compared.
    for (const auto& entry : sizes)
        for (qreal x : {0.15, 0.35, 0.65}) {
            // Size and name are copied, since `entry` refers to a local array that no longer
            // exists when the loader is made.
            const VeralloSize size = entry.first;
            const QString name = entry.second;
            rows.push_back({QStringLiteral("loader %1 x=%2").arg(name).arg(x),
                            [size] { return new VeralloLoader(size); },
                            [x](QWidget* w) { holdLoaderAt(w, x); }});
        }
    rows.push_back({QStringLiteral("loader danger"),
                    [] { return new VeralloLoader(VeralloSize::Large, AppColors::danger()); },
                    [](QWidget* w) { holdLoaderAt(w, 0.9); }});
    // Steps of the mark from nothing to complete. At 0.0 it leaves its box empty, which is why
    // that one case is marked as drawing nothing; comparing with == is exact because the value is
    // the literal from this list.
    for (qreal p : {0.0, 0.2, 0.4, 0.6, 0.76, 0.85, 0.9, 1.0})
        rows.push_back({QStringLiteral("mark p=%1").arg(p),
                        [p] {
                            return new PaintBox(QSize(96, 96), [p](QPainter& painter, QSizeF s) {
                                // The theme's colours are taken when the box paints and not when
                                // the list is built.
                                VeralloMarkPainter::themed(p).paint(painter, s);
                            });
                        },
                        {},
                        p == 0.0});
    rows.push_back(
        {QStringLiteral("intro mark"), [] { return new VeralloIntroMark(96, 1300); },
         [](QWidget* w) { static_cast<VeralloIntroMark*>(w)->controller()->setCurrentTime(1300); }});
    // Three moments of the intro. It plays once in a run of the program, so showing it three times
    // on one sheet takes the reset done in the step below.
    for (int ms : {500, 1000, 1330}) {
        rows.push_back({QStringLiteral("intro %1 ms").arg(ms),
                        [] {
                            auto* overlay = new VeralloIntroOverlay(new QLabel(QStringLiteral("Debajo")));
                            overlay->setFixedSize(220, 220);
                            // Shown by itself below, each as the first intro of a run.
                            overlay->setVisible(false);
                            // An explicitly hidden child stays hidden when the page is shown, so
                            // the three overlays do not compete to be the first intro of the run.
                            return overlay;
                        },
                        [ms](QWidget* w) {
                            auto* overlay = static_cast<VeralloIntroOverlay*>(w);
                            // Must come before the overlay is shown: the overlay prepared just
                            // before has used up the one intro of the run, and this one would not
                            // play.
                            resetIntroPlayedForTesting();
                            overlay->setVisible(true);
                            // If the intro did not start, setting its time would picture something
                            // else, so the step stops here.
                            ASSERT_TRUE(overlay->isPlaying());
                            overlay->controller()->setCurrentTime(ms);
                            overlay->controller()->pause();
                        }});
    }
    rows.push_back({QStringLiteral("dot grid"), [] {
                        auto* grid = new DotGrid(14, 0.07, true);
                        grid->setFixedSize(200, 120);
                        return grid;
                    }});
    rows.push_back({QStringLiteral("wedges"), [] {
                        auto* wedges = new WedgesView({AppColors::background(), 0.9});
                        wedges->setFixedSize(220, 140);
                        return wedges;
                    }});
    rows.push_back({QStringLiteral("half dot top"), [] {
                        return new PaintBox(QSize(200, 110), [](QPainter& p, QSizeF s) {
                            p.fillRect(QRectF(QPointF(), s), AppColors::card());
                            // The decoration is translucent, so the box is filled first to give it
                            // a definite colour to lie on. Its opacity is doubled in the dark
                            // theme, 0.16 against 0.08.
                            HalfDotDecor{withOpacity(AppColors::accent(), themeIsDark() ? 0.16 : 0.08),
                                         Qt::AlignTop | Qt::AlignRight, 76}
                                .paint(p, s);
                        });
                    }});
    rows.push_back({QStringLiteral("half dot bottom"), [] {
                        return new PaintBox(QSize(200, 110), [](QPainter& p, QSizeF s) {
                            p.fillRect(QRectF(QPointF(), s), AppColors::warmSoft());
                            HalfDotDecor{withOpacity(AppColors::warmFill(), 0.28),
                                         Qt::AlignBottom | Qt::AlignRight, 44}
                                .paint(p, s);
                        });
                    }});
    return rows;
}

// Begins with the text styles and goes on to plain Qt widgets, which have no look of their own
// here and so show what the applied theme gives them.
std::vector<Element> themeElements() {
    std::vector<Element> rows;
    const auto text = appTextTheme();
    const std::pair<QString, TextStyle> styles[] = {
        {QStringLiteral("displaySmall"), text.displaySmall},
        {QStringLiteral("headlineMedium"), text.headlineMedium},
        {QStringLiteral("headlineSmall"), text.headlineSmall},
        {QStringLiteral("titleLarge"), text.titleLarge},
        {QStringLiteral("titleMedium"), text.titleMedium},
        {QStringLiteral("bodyLarge"), text.bodyLarge},
        {QStringLiteral("bodyMedium"), text.bodyMedium},
        {QStringLiteral("bodySmall"), text.bodySmall},
        {QStringLiteral("labelLarge"), text.labelLarge},
        {QStringLiteral("labelMedium"), text.labelMedium},
        {QStringLiteral("sora 26/600"), soraStyle(text.bodyMedium, 26, -1, 600)},
    };
    for (const auto& entry : styles) {
        // The style is copied into the lambda, with the font and colour of the theme that was on
        // when the list was built.
        const TextStyle style = entry.second;
        // The sample has digits with both separators, a capital with a tilde and an accented
        // vowel, so marks cut off at the top show in each style.
        rows.push_back(
            {entry.first, [style] { return oneLineLabel(QStringLiteral("1.250,00 CUP · Ñandú"), style); }});
    }
    rows.push_back(
        {QStringLiteral("QPushButton"), [] { return new QPushButton(QStringLiteral("Guardar")); }});
    rows.push_back({QStringLiteral("outlined"), [] {
                        auto* b = new QPushButton(QStringLiteral("Cancelar"));
                        // The look is chosen by a dynamic property and not by a class, so the name
                        // and value must match what the theme expects. It is set before the button
                        // is first shown.
                        b->setProperty("variant", QStringLiteral("outlined"));
                        return b;
                    }});
    rows.push_back({QStringLiteral("text"), [] {
                        auto* b = new QPushButton(QStringLiteral("Más tarde"));
                        b->setProperty("variant", QStringLiteral("text"));
                        return b;
                    }});
    rows.push_back({QStringLiteral("chips"), [] {
                        auto* box = new QWidget;
                        auto* layout = new QHBoxLayout(box);
                        // One chip is checked and the other not, so both looks stand side by side
                        // in one cell.
                        for (bool checked : {true, false}) {
                            auto* chip =
                                new QPushButton(checked ? QStringLiteral("Hoy") : QStringLiteral("Semana"));
                            chip->setProperty("chip", true);
                            chip->setCheckable(true);
                            chip->setChecked(checked);
                            layout->addWidget(chip);
                        }
                        return box;
                    }});
    rows.push_back({QStringLiteral("input"), [] {
                        auto* edit = new QLineEdit;
                        edit->setPlaceholderText(QStringLiteral("Nombre del producto"));
                        edit->setMinimumWidth(240);
                        return edit;
                    }});
    rows.push_back({QStringLiteral("tabs"), [] {
                        // QTabBar makes the first tab added the current one, so this shows a
                        // selected and an unselected tab without further steps.
                        auto* tabs = new QTabBar;
                        tabs->addTab(QStringLiteral("Productos"));
                        tabs->addTab(QStringLiteral("Categorías"));
                        return tabs;
                    }});
    rows.push_back({QStringLiteral("divider"), [] {
                        // A lone line is one colour: it is shown between two rows of text.
                        auto* box = new QWidget;
                        auto* layout = new QVBoxLayout(box);
                        layout->addWidget(new QLabel(QStringLiteral("Arriba")));
                        auto* line = new QFrame;
                        line->setFrameShape(QFrame::HLine);
                        line->setMinimumWidth(200);
                        layout->addWidget(line);
                        layout->addWidget(new QLabel(QStringLiteral("Abajo")));
                        return box;
                    }});
    rows.push_back({QStringLiteral("progress"), [] {
                        auto* bar = new QProgressBar;
                        bar->setRange(0, 100);
                        bar->setValue(40);
                        bar->setTextVisible(false);
                        bar->setMinimumWidth(200);
                        return bar;
                    }});
    // Check boxes and switches are the same QCheckBox; the "switch" property alone tells them
    // apart. It is set to false for the check box too.
    for (bool isSwitch : {false, true}) {
        rows.push_back({isSwitch ? QStringLiteral("switch") : QStringLiteral("check"), [isSwitch] {
                            auto* box = new QWidget;
                            auto* layout = new QHBoxLayout(box);
                            for (bool on : {true, false}) {
                                auto* check =
                                    new QCheckBox(on ? QStringLiteral("Sonidos") : QStringLiteral("Vibrar"));
                                check->setProperty("switch", isSwitch);
                                check->setChecked(on);
                                layout->addWidget(check);
                            }
                            return box;
                        }});
    }
    return rows;
}

// For elements made as a RollingNumber, since the cast is not checked. The time is set before the
// pause, so the digits stand still between the old and the new text.
RollingNumber* rollingAt(QWidget* w, int ms) {
    auto* number = static_cast<RollingNumber*>(w);
    number->animation()->setCurrentTime(ms);
    number->animation()->pause();
    return number;
}

// A window-sized host with a soft dialog over it, its transition held at `ms`.
QWidget* dialogHost() {
    auto* host = new QWidget;
    // Marks this small box as the page a dialog opens over, so that it stays in its own cell of
    // the sheet.
    markAsDialogHost(host);
    host->setFixedSize(320, 220);
    host->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(host);
    layout->addWidget(new QLabel(QStringLiteral("Pantalla debajo")));
    return host;
}

// Called as a preparation step, when the host is already shown and has its size. The dialog takes
// the host as its parent, so it is not deleted here.
void openDialogAt(QWidget* host, int ms) {
    auto* dialog = new SoftDialog(host, [](SoftDialog&) {
        auto* card =
            new KeyCard(cardBody(QStringLiteral("¿Descartar cambios?"), QStringLiteral("Se perderán.")),
                        nullptr, QMargins(18, 18, 18, 18), QMargins(), QString(), KeyCardKind::List);
        return card;
    });
    dialog->transition()->setCurrentTime(ms);
    // Held part of the way in, so the picture shows the transition itself and not the open dialog
    // it ends with.
    dialog->transition()->pause();
}

// Pictures things in the middle of a change. The first rolling number has no earlier text and so
// stands still; the others are given one and are stopped at a set time.
std::vector<Element> motionElements() {
    std::vector<Element> rows;
    const auto style = soraStyle(appTextTheme().displaySmall, 32, -1, 700);
    rows.push_back({QStringLiteral("rolling quieto"),
                    [style] { return new RollingNumber(QStringLiteral("1.250 CUP"), style); }});
    for (int ms : {80, 200}) {
        // From "9" to "10" the number of digits grows, so the roll has to deal with a place that
        // was not there before.
        rows.push_back(
            {QStringLiteral("rolling 9→10 %1 ms").arg(ms),
             [style] { return new RollingNumber(QStringLiteral("10"), style, QStringLiteral("9")); },
             [ms](QWidget* w) { rollingAt(w, ms); }});
        // Here the length stays the same and a single digit differs, the 5 that becomes a 0, so
        // the rest should stand still.
        rows.push_back({QStringLiteral("rolling 1.250→1.200 %1 ms").arg(ms),
                        [style] {
                            return new RollingNumber(QStringLiteral("1.200 CUP"), style,
                                                     QStringLiteral("1.250 CUP"));
                        },
                        [ms](QWidget* w) { rollingAt(w, ms); }});
    }
    for (int ms : {60, 200})
        rows.push_back({QStringLiteral("soft dialog %1 ms").arg(ms), dialogHost,
                        [ms](QWidget* w) { openDialogAt(w, ms); }});
    return rows;
}

// A page of its own for elements that cover or sit at the bottom of the page holding them.
QWidget* pageHost(QSize size) {
    auto* host = new QWidget;
    markAsDialogHost(host);
    host->setFixedSize(size);
    host->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(host);
    // Kept at the top, so the text is not in the middle, where a dialog or celebration is drawn
    // over it.
    layout->addWidget(new QLabel(QStringLiteral("Pantalla debajo")), 0, Qt::AlignTop);
    return host;
}

// A celebration over its own page, held at `ms` of its life.
Element celebrationAt(const QString& name, CelebrationLevel level, int ms) {
    // Made in two steps because the overlay covers a page: the page is laid out and shown first,
    // and the celebration is put over it when the sheet is ready.
    return {name, [] { return pageHost(QSize(300, 300)); },
            [level, ms](QWidget* host) {
                auto* overlay = new Celebration(host, level, QStringLiteral("¡Tu primera venta!"));
                // A child made after its parent was shown stays hidden until it is shown itself.
                overlay->show();
                // The overlay, its check and its confetti each run on an animation of their own,
                // so all have to be set to the same moment. The confetti may be missing, hence the
                // test for null.
                overlay->life()->setCurrentTime(ms);
                overlay->check()->animation()->setCurrentTime(ms);
                if (overlay->confetti())
                    overlay->confetti()->animation()->setCurrentTime(ms);
            }};
}

std::vector<Element> messageElements() {
    std::vector<Element> rows;
    // The message is shown in the preparation step and not while the page is made, because by then
    // the page has its final size for it to sit in.
    rows.push_back({QStringLiteral("mensaje"), [] { return pageHost(QSize(380, 150)); },
                    [](QWidget* host) { showMessage(host, QStringLiteral("Producto guardado")); }});
    rows.push_back(
        {QStringLiteral("mensaje de error"), [] { return pageHost(QSize(380, 150)); },
         [](QWidget* host) {
             showMessage(host, QStringLiteral("No se pudo. Revisa que tengas internet y vuelve a intentar."),
                         true);
         }});
    // A page of 240 pixels, against 380 for the others, to see how the message fits when there is
    // little room.
    rows.push_back(
        {QStringLiteral("estrecho"), [] { return pageHost(QSize(240, 150)); },
         [](QWidget* host) { showMessage(host, QStringLiteral("Ese producto está agotado."), true); }});
    // The dialog belongs to the page it opens over. Its transition is moved on to 200 ms, so the
    // picture does not catch it just beginning to appear.
    rows.push_back(
        {QStringLiteral("salir sin guardar"), [] { return pageHost(QSize(400, 300)); },
         [](QWidget* host) { openConfirmDialog(host, discardSpec())->transition()->setCurrentTime(200); }});
    rows.push_back(
        {QStringLiteral("bajo costo"), [] { return pageHost(QSize(400, 300)); },
         [](QWidget* host) { openConfirmDialog(host, belowCostSpec())->transition()->setCurrentTime(200); }});
    rows.push_back({QStringLiteral("banner hoy"), [] {
                        // Taken from the running clock, not a fixed date like the next banner,
                        // because this one is to show a moment of the current day.
                        auto* banner = new OfflineBanner(QDateTime::currentDateTime().addSecs(-60));
                        banner->setFixedWidth(380);
                        return banner;
                    }});
    rows.push_back({QStringLiteral("banner ayer y 3"), [] {
                        auto* banner = new OfflineBanner(QDateTime(QDate(2026, 12, 14), QTime(18, 30)), 3);
                        banner->setFixedWidth(380);
                        return banner;
                    }});
    rows.push_back({QStringLiteral("banner pendientes con total"), [] {
                        // Without a time the banner has just its pending count and total to tell.
                        // The total is parsed with the point as the decimal mark, so "1250.5" is
                        // one thousand two hundred and fifty and a half.
                        auto* banner =
                            new OfflineBanner(std::nullopt, 2, Decimal::parse(QStringLiteral("1250.5")));
                        banner->setFixedWidth(380);
                        return banner;
                    }});
    rows.push_back({QStringLiteral("banner una pendiente"), [] {
                        auto* banner = new OfflineBanner(std::nullopt, 1);
                        banner->setFixedWidth(240);
                        return banner;
                    }});
    return rows;
}

// Follows the three levels through their life, with the last moment of the big one taken while it
// fades. The check is also shown by itself at three times, without a page or a celebration around
// it.
std::vector<Element> celebrationElements() {
    std::vector<Element> rows;
    rows.push_back(celebrationAt(QStringLiteral("pequeña 600 ms"), CelebrationLevel::Small, 600));
    rows.push_back(celebrationAt(QStringLiteral("mediana 300 ms"), CelebrationLevel::Medium, 300));
    rows.push_back(celebrationAt(QStringLiteral("mediana 900 ms"), CelebrationLevel::Medium, 900));
    rows.push_back(celebrationAt(QStringLiteral("grande 500 ms"), CelebrationLevel::Big, 500));
    rows.push_back(celebrationAt(QStringLiteral("grande 1400 ms"), CelebrationLevel::Big, 1400));
    rows.push_back(celebrationAt(QStringLiteral("grande 2340 ms (desvanece)"), CelebrationLevel::Big, 2340));
    for (int ms : {120, 200, 520})
        rows.push_back(
            {QStringLiteral("check %1 ms").arg(ms), [] { return new SuccessCheckPop(72); },
             [ms](QWidget* w) { static_cast<SuccessCheckPop*>(w)->animation()->setCurrentTime(ms); }});
    return rows;
}

// Holds an animation at `ms` so that the sheet shows that moment.
void holdAt(QVariantAnimation* animation, int ms) {
    // A null animation fails here and leaves this helper; the test itself goes on with the next
    // element.
    ASSERT_NE(animation, nullptr);
    animation->setCurrentTime(ms);
    // Setting a time at the end stops the animation, and Qt warns when a stopped one is paused, so
    // the state is looked at first.
    if (animation->state() == QAbstractAnimation::Running)
        animation->pause();
}

// Ends the entrance of everything inside.
void settle(QWidget* widget) {
    // Looks among the descendants and not at `widget` itself, so a FadeSlideIn passed in directly
    // would not be moved. Without this an empty state would be pictured while its parts are still
    // fading in.
    for (auto* item : widget->findChildren<FadeSlideIn*>())
        item->animation()->setCurrentTime(item->animation()->duration());
}

// Without a colour the choice is left to TileIcon. The title takes the stretch, so the icon keeps
// its size at the left when the row is made wider.
QWidget* settingsRow(VrIcon icon, const QString& title, std::optional<QColor> color = std::nullopt) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 16, 10);
    layout->setSpacing(12);
    layout->addWidget(new TileIcon(icon, color));
    layout->addWidget(oneLineLabel(title, appTextTheme().bodyLarge), 1);
    return row;
}

// Returns the widget it was given, so a width can be set within a return statement. The result is
// a plain QWidget, which is why the preparation steps cast back to the real type.
QWidget* fixedWidth(QWidget* widget, int width) {
    widget->setFixedWidth(width);
    return widget;
}

// Small shared pieces, many of which shrink to their content or grow with the room; those are
// given a fixed width so that the sheet shows them as a phone or a column would.
std::vector<Element> sharedElements() {
    std::vector<Element> rows;
    rows.push_back(
        {QStringLiteral("fade slide in 40 %"),
         [] {
             return fixedWidth(
                 new FadeSlideIn(new KeyCard(cardBody(QStringLiteral("Café"), QStringLiteral("120 CUP")),
                                             nullptr, QMargins(16, 14, 16, 14), QMargins()),
                                 3),
                 260);
         },
         [](QWidget* w) {
             auto* item = static_cast<FadeSlideIn*>(w);
             // Two fifths of the duration, multiplied before dividing so that whole numbers lose
             // as little as possible: 500 ms would give 200. The 3 must be the one given to the
             // constructor above, or the share would be of another duration.
             holdAt(item->animation(), FadeSlideIn::durationFor(3) * 2 / 5);
         }});
    rows.push_back({QStringLiteral("valor cambiando"),
                    [] {
                        return fixedWidth(new AnimatedValueText(QStringLiteral("1.250 CUP"),
                                                                withWeight(appTextTheme().titleLarge, 700)),
                                          200);
                    },
                    [](QWidget* w) {
                        auto* value = static_cast<AnimatedValueText*>(w);
                        // Changing the text after the widget is shown is what starts the
                        // animation; it is then stopped while the old value gives way to the new.
                        value->setText(QStringLiteral("1.300 CUP"));
                        holdAt(value->animation(), 110);
                    }});
    for (int ms : {180, 420})
        rows.push_back({QStringLiteral("success check %1 ms").arg(ms), [] { return new SuccessCheck(64); },
                        [ms](QWidget* w) { holdAt(static_cast<SuccessCheck*>(w)->animation(), ms); }});
    rows.push_back(
        {QStringLiteral("shake"),
         [] { return new Shake(new KeyButton({.label = QStringLiteral("Guardar"), .onPressed = noop()})); },
         [](QWidget* w) {
             auto* shake = static_cast<Shake*>(w);
             // A changed trigger starts the shake. It is stopped at 42 ms, away from the rest
             // position where it would look like an ordinary button.
             shake->setTrigger(1);
             holdAt(shake->controller(), 42);
         }});
    rows.push_back({QStringLiteral("pressable pulsado"),
                    [] {
                        // The tile gets no callback of its own, because the press is meant for the
                        // Pressable around it.
                        auto* tile = new KeyTile(VrIcons::cart, QStringLiteral("Vender"));
                        tile->setFixedWidth(120);
                        return new Pressable(tile, noop());
                    },
                    [](QWidget* w) {
                        auto* pressable = static_cast<Pressable*>(w);
                        QTest::mousePress(pressable, Qt::LeftButton, {}, pressable->rect().center());
                        holdAt(pressable->look().scaleAnimation(), 160);
                        holdAt(pressable->look().opacityAnimation(), 160);
                    }});
    rows.push_back(
        {QStringLiteral("press feedback pulsado"),
         [] { return fixedWidth(new PressFeedback(settingsRow(VrIcons::person, "Clientes")), 260); },
         [](QWidget* w) {
             auto* feedback = static_cast<PressFeedback*>(w);
             // The press goes to the child and not to the wrapper, as PressFeedback is there to
             // show a press that its child receives. The point lies inside the row, near its icon.
             QTest::mousePress(feedback->child(), Qt::LeftButton, {}, QPoint(20, 20));
             // Scale and opacity are separate animations, so both are moved to the same moment.
             holdAt(feedback->look().scaleAnimation(), 160);
             holdAt(feedback->look().opacityAnimation(), 160);
         }});
    rows.push_back({QStringLiteral("empty state"),
                    [] {
                        auto* empty =
                            new EmptyState(VrIcons::inbox,
                                           QStringLiteral("Aún no tienes clientes guardados.\nGuarda a "
                                                          "quien te compra seguido."),
                                           QStringLiteral("Añadir mi primer cliente"), noop());
                        empty->setFixedSize(320, 380);
                        return empty;
                    },
                    settle});
    // The same widget with neither a button label nor a callback, in a lower box as there is less
    // to show.
    rows.push_back({QStringLiteral("empty state sin acción"),
                    [] {
                        auto* empty = new EmptyState(VrIcons::receipt,
                                                     QStringLiteral("Nadie te debe nada. ¡Todo cobrado!"));
                        empty->setFixedSize(320, 300);
                        return empty;
                    },
                    settle});
    // Has everything a section can show here: several rows, one of them in a colour of its own, a
    // heading and a note below. The next element is the opposite case, one row with no texts
    // around it.
    rows.push_back({QStringLiteral("grouped section"), [] {
                        return fixedWidth(
                            new GroupedSection({settingsRow(VrIcons::print, QStringLiteral("Impresora")),
                                                settingsRow(VrIcons::person, QStringLiteral("Equipo")),
                                                settingsRow(VrIcons::close, QStringLiteral("Cerrar sesión"),
                                                            QColor::fromRgbF(1.0, 0.3, 0.2))},
                                               true, QStringLiteral("Tu negocio"),
                                               QStringLiteral("Los cambios se guardan al instante.")),
                            340);
                    }});
    rows.push_back(
        {QStringLiteral("grouped section sola"), [] {
             return fixedWidth(
                 new GroupedSection({settingsRow(VrIcons::settings, QStringLiteral("Apariencia"))}, false),
                 300);
         }});
    rows.push_back({QStringLiteral("tile icon"), [] { return new TileIcon(VrIcons::inventory); }});
    rows.push_back({QStringLiteral("tile icon rojizo"),
                    [] { return new TileIcon(VrIcons::close, QColor::fromRgbF(1.0, 0.3, 0.2)); }});
    rows.push_back({QStringLiteral("stat card"), [] {
                        return fixedWidth(new StatCard(QStringLiteral("Ventas de hoy"),
                                                       QStringLiteral("12.450 CUP"),
                                                       QStringLiteral("18 tickets · 3 fiados"), std::nullopt,
                                                       VrIcons::receipt, noop()),
                                          220);
                    }});
    // A long title and a figure in the millions in 130 pixels, to see how the card copes when
    // neither fits comfortably.
    rows.push_back({QStringLiteral("stat card estrecha"), [] {
                        return fixedWidth(new StatCard(QStringLiteral("Ganancia del mes con gastos"),
                                                       QStringLiteral("1.234.567,89 CUP"), std::nullopt,
                                                       AppColors::success(), VrIcons::add),
                                          130);
                    }});
    rows.push_back({QStringLiteral("stat row"), [] {
                        auto* left = new StatCard(QStringLiteral("Semana"), QStringLiteral("45.000"),
                                                  QStringLiteral("+12 % frente a la anterior"));
                        auto* right = new StatCard(QStringLiteral("Mes"), QStringLiteral("180.300"));
                        // The space between the cards is a widget in the row's list, so StatRow
                        // needs no spacing setting and the 10 pixels are kept.
                        auto* gap = new QWidget;
                        gap->setFixedWidth(10);
                        return fixedWidth(new StatRow({left, gap, right}), 340);
                    }});
    for (bool obscured : {true, false})
        rows.push_back(
            {obscured ? QStringLiteral("password oculta") : QStringLiteral("password visible"), [obscured] {
                 auto* field =
                     new PasswordField(QStringLiteral("Contraseña"), QStringLiteral("Al menos 8 caracteres"));
                 field->lineEdit()->setText(QStringLiteral("secreto123"));
                 // Set after the text, so both pictures hold the same password and differ just in
                 // whether it can be read.
                 field->setObscured(obscured);
                 return fixedWidth(field, 260);
             }});
    rows.push_back({QStringLiteral("large title"),
                    [] { return fixedWidth(new LargeTitle(QStringLiteral("Mi negocio")), 260); }});
    rows.push_back({QStringLiteral("settings gear"), [] { return new SettingsGear; }});
    return rows;
}

std::vector<Element> foldingElements() {
    std::vector<Element> rows;
    rows.push_back({QStringLiteral("skeleton line"),
                    [] {
                        auto* line = new SkeletonLine(180, 14, 7);
                        return new Skeleton(line);
                    },
                    [](QWidget* w) { holdAt(static_cast<Skeleton*>(w)->controller(), 0); }});
    rows.push_back({QStringLiteral("skeleton card"), [] { return fixedWidth(new SkeletonCard, 340); }});
    rows.push_back({QStringLiteral("skeleton list (3)"),
                    [] { return fixedWidth(new SkeletonList(3, QMargins(16, 16, 16, 16)), 360); },
                    [](QWidget* w) { holdAt(static_cast<Skeleton*>(w)->controller(), 0); }});
    // Two heights of the same placeholder, stopped a third of the way through the cycle so that
    // the shine can be seen on the card.
    for (int lines : {2, 4})
        rows.push_back(
            {QStringLiteral("figure card %1 líneas, brillo").arg(lines),
             [lines] { return fixedWidth(new SkeletonFigureCard(lines), 340); },
             [](QWidget* w) { holdAt(static_cast<Skeleton*>(w)->controller(), Skeleton::kCycleMs / 3); }});
    rows.push_back(
        {QStringLiteral("hero card, brillo a la izquierda"),
         [] { return fixedWidth(new SkeletonHeroCard, 340); },
         [](QWidget* w) { holdAt(static_cast<Skeleton*>(w)->controller(), Skeleton::kCycleMs / 6); }});
    // Makes new rows at each call, since a widget can have one parent and two accordions cannot
    // share them.
    const auto accordion = [](const QString& id) {
        QList<QWidget*> tools{settingsRow(VrIcons::receipt, QStringLiteral("Ventas de la semana")),
                              settingsRow(VrIcons::inventory, QStringLiteral("Lo más vendido"))};
        return fixedWidth(new AccordionSection(id, QStringLiteral("Resumen de tu negocio"), VrIcons::receipt,
                                               tools, QStringLiteral("Semana, mes, tasa y lo más vendido")),
                          360);
    };
    rows.push_back({QStringLiteral("accordion cerrado"), [accordion] {
                        // The section takes its first state from this memory, so the entry must be
                        // there before it is made. Closed and open use different ids, or the
                        // second would overwrite the first.
                        accordionMemory().insert(QStringLiteral("galeria/cerrado"), false);
                        return accordion(QStringLiteral("galeria/cerrado"));
                    }});
    rows.push_back({QStringLiteral("accordion abierto"), [accordion] {
                        accordionMemory().insert(QStringLiteral("galeria/abierto"), true);
                        return accordion(QStringLiteral("galeria/abierto"));
                    }});
    // Makes a drawer with its chips. `labels` is passed to the drawer and also decides which chips
    // are checked, so the summary and the controls agree; a label that matches neither chip would
    // appear in the summary alone.
    const auto drawer = [](const QString& id, QStringList labels, bool open) {
        auto* controls = new QWidget;
        auto* layout = new QHBoxLayout(controls);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const auto& chipText : {QStringLiteral("Bebidas"), QStringLiteral("Con stock bajo")}) {
            auto* chip = new QPushButton(chipText);
            chip->setProperty("chip", true);
            chip->setCheckable(true);
            chip->setChecked(labels.contains(chipText));
            layout->addWidget(chip);
        }
        layout->addStretch();
        return fixedWidth(new FilterDrawer(id, controls, labels, noop(), open, QMargins(8, 0, 8, 0)), 360);
    };
    rows.push_back({QStringLiteral("filtros sin activos"),
                    [drawer] { return drawer(QStringLiteral("galeria/a"), {}, false); }});
    // Closed with two filters on, the case in which the drawer itself has to tell that something
    // is filtered.
    rows.push_back({QStringLiteral("filtros activos, cerrado"), [drawer] {
                        return drawer(QStringLiteral("galeria/b"),
                                      {QStringLiteral("Bebidas"), QStringLiteral("Con stock bajo")}, false);
                    }});
    rows.push_back({QStringLiteral("filtros abiertos"), [drawer] {
                        return drawer(QStringLiteral("galeria/c"), {QStringLiteral("Bebidas")}, true);
                    }});
    for (bool hidden : {false, true})
        rows.push_back({hidden ? QStringLiteral("screen intro oculta") : QStringLiteral("screen intro"),
                        [] {
                            auto* intro = new ScreenIntro(
                                QStringLiteral("productos"), VrIcons::inventory, QStringLiteral("Productos"),
                                QStringLiteral("Aquí puedes agregar y organizar todo lo que vendes"),
                                QStringLiteral("crear-producto"));
                            // Sets the stored choice to visible for both cases, so that the
                            // picture does not depend on an earlier one. The hidden case then
                            // folds it away once the sheet is shown.
                            intro->setStoredHidden(false);
                            return fixedWidth(intro, 360);
                        },
                        [hidden](QWidget* w) {
                            auto* intro = static_cast<ScreenIntro*>(w);
                            if (hidden)
                                intro->setHidden(true);
                            // Moves the resizing box to the end of its time, so the intro is
                            // pictured fully open or fully folded. The folded one is not marked as
                            // blank, so it must still draw something.
                            intro->sizeBox()->animation()->setCurrentTime(ScreenIntro::kResizeMs);
                        }});
    return rows;
}

// Every VrIcons code point with the stand-in glyph it draws, to check by eye that each picture fits.
std::vector<Element> iconElements() {
    std::vector<Element> rows;
    for (const auto& glyph : vrIconTable()) {
        // Copied, because the label is made long after this turn of the loop.
        const char32_t codePoint = glyph.vrCodePoint;
        // The code point is padded to four hexadecimal digits and put in capitals before the name
        // is filled in, so the name keeps its own case: 0xe01 with the name "cart" reads "U+0E01
        // cart".
        rows.push_back({QStringLiteral("U+%1 %2")
                            .arg(uint(codePoint), 4, 16, QLatin1Char('0'))
                            .toUpper()
                            .arg(QString::fromLatin1(glyph.name)),
                        [codePoint] {
                            auto* label = new QLabel(VrIcon{codePoint}.text());
                            // Keeps the character from being taken for markup, so the label draws
                            // exactly the one glyph.
                            label->setTextFormat(Qt::PlainText);
                            label->setFont(VrIcons::font(28));
                            // palette() gives a read-only reference, so a copy is changed and set
                            // back. The accent colour makes the glyph stand apart from its
                            // caption.
                            QPalette palette = label->palette();
                            palette.setColor(QPalette::WindowText, AppColors::accent());
                            label->setPalette(palette);
                            return label;
                        }});
    }
    return rows;
}

std::vector<Sheet> sheets() {
    // A new element function is pictured once it is listed here. The name becomes part of the file
    // name, so two sheets must not share one, and the functions are stored without being called.
    return {
        {QStringLiteral("buttons"), 4, buttonElements},
        {QStringLiteral("cards"), 3, cardElements},
        {QStringLiteral("brand"), 5, brandElements},
        {QStringLiteral("theme"), 4, themeElements},
        {QStringLiteral("motion"), 3, motionElements},
        {QStringLiteral("messages"), 3, messageElements},
        {QStringLiteral("celebrations"), 3, celebrationElements},
        {QStringLiteral("shared"), 4, sharedElements},
        {QStringLiteral("folding"), 3, foldingElements},
        {QStringLiteral("icons"), 8, iconElements},
    };
}

// The names go into the file names as they stand; for the test names the hyphen is replaced
// further down.
const ThemeCase kThemes[] = {
    {QStringLiteral("light"), Brightness::Light, false},
    {QStringLiteral("dark"), Brightness::Dark, false},
    {QStringLiteral("light-hc"), Brightness::Light, true},
    {QStringLiteral("dark-hc"), Brightness::Dark, true},
};

class GalleryTest : public ::testing::TestWithParam<ThemeCase> {
protected:
    // Theme and intro flag belong to the whole process. TearDown runs even after a failed ASSERT,
    // so the next test does not begin in a dark theme or with the intro already played.
    void TearDown() override {
        applyTheme(buildTheme(Brightness::Light, false));
        resetIntroPlayedForTesting();
    }
};

} // namespace

TEST_P(GalleryTest, EveryElementRendersInEveryStateAtOneAndTwoTimes) {
    const ThemeCase theme = GetParam();
    // Before anything is built: the captions, the text styles and the colours some widgets are
    // given are read while they are made.
    applyTheme(buildTheme(theme.brightness, theme.highContrast));
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const auto& sheet : sheets()) {
        // Lives for one turn of the loop and takes its widgets with it, so no animation of an
        // earlier sheet is still running while the next is drawn.
        QWidget page;
        page.setAutoFillBackground(true);
        auto* grid = new QGridLayout(&page);
        grid->setContentsMargins(28, 28, 28, 28);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(0);
        auto caption = appTextTheme().labelMedium;
        caption.color = AppColors::secondaryLabel();
        const auto elements = sheet.elements();
        std::vector<QWidget*> widgets;
        for (size_t i = 0; i < elements.size(); ++i) {
            auto* cell = new QWidget;
            auto* column = new QVBoxLayout(cell);
            // Room around each element for its shadows, which children cannot paint beyond their parent.
            column->setContentsMargins(12, 4, 24, 28);
            column->setSpacing(8);
            column->addWidget(oneLineLabel(elements[i].name, caption));
            QWidget* widget = elements[i].make();
            column->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignTop);
            column->addStretch();
            // Fills the grid row by row: with 4 columns element 5 lands in row 1, column 1. The
            // alignment keeps a cell from being stretched to the size of a larger neighbour.
            grid->addWidget(cell, int(i) / sheet.columns, int(i) % sheet.columns,
                            Qt::AlignLeft | Qt::AlignTop);
            // Kept in the order of `elements`, so one index finds both a widget and its
            // description below.
            widgets.push_back(widget);
        }
        // As large as the layout asks for, so no cell is squeezed or left out of the picture.
        page.resize(page.sizeHint());
        page.show();
        QCoreApplication::processEvents();
        // Runs after the page is shown and its events handled, because the presses and dialogs
        // need widgets that have their place and size. Both scales are then drawn from the same
        // prepared page.
        for (size_t i = 0; i < elements.size(); ++i)
            if (elements[i].prepare)
                elements[i].prepare(widgets[i]);

        for (qreal dpr : {1.0, 2.0}) {
            const QImage image = renderAt(&page, dpr, AppColors::background());
            // Gives names such as "buttons-light-hc-2x.png". The first three parts are filled in
            // at once, so a percent sign in the folder is not taken for a placeholder.
            const QString file =
                QStringLiteral("%1/%2-%3-%4x.png").arg(dir, sheet.name, theme.name).arg(int(dpr));
            EXPECT_TRUE(image.save(file)) << file.toStdString();
            for (size_t i = 0; i < elements.size(); ++i) {
                // The image is cut in device pixels, so position and size are both scaled: a
                // widget at (40, 30) of 100 by 20 becomes (80, 60) and 200 by 40 at two times.
                const QRect box(widgets[i]->mapTo(&page, QPoint(0, 0)) * dpr, widgets[i]->size() * dpr);
                const QImage alone = image.copy(box);
                // Looks at the widget alone, as its caption would make an empty cell pass. With
                // the default step of 1 a single differing pixel counts as drawn.
                EXPECT_EQ(isOneColour(alone), elements[i].drawsNothing)
                    << sheet.name.toStdString() << " / " << elements[i].name.toStdString() << " at " << dpr
                    << "x in " << theme.name.toStdString();
            }
        }
    }
}

TEST(Gallery, UnderReducedMotionTheLoaderStandsStillAndTheIntroDoesNotPlay) {
    applyTheme(buildTheme(Brightness::Light, false));
    // Made before the page, so the page and its widgets are gone before the motion setting is put
    // back.
    ScopedReduceMotion reduced(true);
    // With the flag cleared the intro would be free to play, so its standing still below can be
    // put down to reduced motion.
    resetIntroPlayedForTesting();
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    auto* loader = new VeralloLoader(VeralloSize::Large);
    auto* overlay = new VeralloIntroOverlay(new QLabel(QStringLiteral("Debajo")));
    overlay->setFixedSize(160, 120);
    auto* button = new KeyButton({.label = QStringLiteral("Cobrar"), .onPressed = noop()});
    layout->addWidget(loader);
    layout->addWidget(overlay);
    layout->addWidget(button);
    page.show();
    QCoreApplication::processEvents();
    // The button is pressed with motion reduced as well, so the picture also shows how a held
    // button looks then.
    press(button);
    EXPECT_FALSE(loader->isAnimating());
    // Standing still is not enough: the loader must rest on the completely filled mark and not on
    // some frame of its cycle.
    EXPECT_EQ(loader->fill(), 1.0);
    EXPECT_FALSE(overlay->isPlaying());
    // An intro that was left out must not count as played, so it can still run later once motion
    // is allowed again.
    EXPECT_FALSE(introPlayed());
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (qreal dpr : {1.0, 2.0}) {
        const QImage image = renderAt(&page, dpr, AppColors::background());
        EXPECT_TRUE(image.save(QStringLiteral("%1/reduced-motion-light-%2x.png").arg(dir).arg(int(dpr))));
        // The loader is cut out by itself, since the button beside it would be enough to make the
        // whole page more than one colour.
        const QRect box(loader->mapTo(&page, QPoint(0, 0)) * dpr, loader->size() * dpr);
        EXPECT_FALSE(isOneColour(image.copy(box)));
    }
}

// GoogleTest accepts just letters, digits and underscores in these names, so "light-hc" becomes
// "light_hc". The name is copied first because replace() changes the string it is called on and
// the parameter is const.
INSTANTIATE_TEST_SUITE_P(Themes, GalleryTest, ::testing::ValuesIn(kThemes), [](const auto& info) {
    QString name = info.param.name;
    return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
});
