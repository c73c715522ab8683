#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/choice_chip.h"
#include "app/ui/combo_field.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/plain_label.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace verallo;

namespace {

struct Look {
    Brightness brightness = Brightness::Light;
    bool highContrast = false;
    double scale = 1.0;
};

void install(const Look& look) {
    setTextScale(look.scale);
    applyTheme(buildTheme(look.brightness, look.highContrast));
}

QPushButton* stockButton(const QString& text, const char* variant = nullptr, const char* tone = nullptr) {
    auto* button = new QPushButton(text);
    if (variant)
        button->setProperty("variant", QString::fromLatin1(variant));
    if (tone)
        button->setProperty("tone", QString::fromLatin1(tone));
    return button;
}

// A page of what screens are made of: stock buttons of every variant, chips, tabs, fields (one showing an
// error), a drop-down, labels and a title given theme fonts, a key button, a segmented choice.
QWidget* samplePage(const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    column->addWidget(stockButton(QStringLiteral("Cobrar")));
    column->addWidget(stockButton(QStringLiteral("Editar"), "outlined"));
    column->addWidget(stockButton(QStringLiteral("Falta la tasa · Ponerla"), "text", "warning"));
    auto* danger = stockButton(QStringLiteral("Anular"), "danger");
    danger->setEnabled(false);
    column->addWidget(danger);
    auto* chips = new QHBoxLayout;
    chips->addWidget(new ChoiceChip(
        QStringLiteral("Todos"), [] { return true; }, [] {}));
    chips->addWidget(new ChoiceChip(
        QStringLiteral("Bebidas"), [] { return false; }, [] {}));
    auto* plainChip = stockButton(QStringLiteral("Semana"));
    plainChip->setProperty("chip", true);
    plainChip->setCheckable(true);
    chips->addWidget(plainChip);
    column->addLayout(chips);
    auto* tabs = new QTabWidget;
    tabs->addTab(plainLabel(QStringLiteral("Ventas del día"), appTextTheme().bodyMedium),
                 QStringLiteral("Día"));
    auto* week = new QWidget;
    auto* weekColumn = new QVBoxLayout(week);
    weekColumn->addWidget(plainLabel(QStringLiteral("Ventas de la semana"), appTextTheme().bodyMedium));
    weekColumn->addWidget(stockButton(QStringLiteral("Exportar"), "outlined"));
    tabs->addTab(week, QStringLiteral("Semana"));
    column->addWidget(tabs);
    auto* field = new LabeledField(QStringLiteral("Nombre"), new QLineEdit(QStringLiteral("Café")));
    field->setError(QStringLiteral("Ya hay un producto con ese nombre"));
    column->addWidget(field);
    auto* combo = new ComboField;
    combo->addItems({QStringLiteral("La Habana"), QStringLiteral("Matanzas")});
    column->addWidget(combo);
    column->addWidget(
        plainLabel(QStringLiteral("Ventas de hoy"), withSecondaryColor(appTextTheme().bodySmall)));
    column->addWidget(new TextBlock(QStringLiteral("Resumen"), appTextTheme().titleLarge));
    column->addWidget(new KeyButton({.label = QStringLiteral("Entrar"), .onPressed = [] {}}));
    column->addWidget(new SegmentedChoice({QStringLiteral("Efectivo"), QStringLiteral("Transferencia")}));
    column->addStretch();
    return page;
}

// Two sample pages on a stack, the second hidden until `showSecond`.
std::unique_ptr<QStackedWidget> sampleScreen() {
    auto screen = std::make_unique<QStackedWidget>();
    screen->addWidget(samplePage(QStringLiteral("first")));
    screen->addWidget(samplePage(QStringLiteral("second")));
    screen->resize(560, 1000);
    return screen;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString describe(const QWidget* widget) {
    QStringList path;
    for (const QWidget* at = widget; at; at = at->parentWidget())
        path.prepend(QString::fromLatin1(at->metaObject()->className()) +
                     (at->objectName().isEmpty() ? QString() : QStringLiteral("#") + at->objectName()));
    return path.join(QStringLiteral(" > "));
}

// Every widget on show in `changed` has the font and size hint of its twin in `fresh`, and both look the
// same. What is hidden is brought up to date when shown.
void expectLikeFresh(QStackedWidget& changed, QStackedWidget& fresh, int page) {
    for (QStackedWidget* screen : {&changed, &fresh}) {
        screen->setCurrentIndex(page);
        settle();
        // The focus ring of the window's first control would tell them apart.
        if (QWidget* focused = screen->focusWidget())
            focused->clearFocus();
    }
    const QList<QWidget*> left = changed.findChildren<QWidget*>();
    const QList<QWidget*> right = fresh.findChildren<QWidget*>();
    ASSERT_EQ(left.size(), right.size());
    int wrong = 0;
    for (qsizetype i = 0; i < left.size() && wrong < 5; ++i) {
        const QWidget* a = left[i];
        const QWidget* b = right[i];
        ASSERT_STREQ(a->metaObject()->className(), b->metaObject()->className());
        if (!a->isVisible())
            continue;
        if (a->font() != b->font() || a->sizeHint() != b->sizeHint()) {
            ++wrong;
            ADD_FAILURE() << "page " << page << ": " << describe(a).toStdString() << ": font "
                          << a->font().toString().toStdString() << " against "
                          << b->font().toString().toStdString() << ", size hint " << a->sizeHint().width()
                          << "x" << a->sizeHint().height() << " against " << b->sizeHint().width() << "x"
                          << b->sizeHint().height();
        }
    }
    EXPECT_EQ(changed.grab().toImage(), fresh.grab().toImage()) << "page " << page;
}

struct Change {
    const char* name;
    Look from;
    Look to;
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

class Restyle : public ::testing::TestWithParam<Change> {
protected:
    ~Restyle() override { install({}); }
};

// A screen on show when the theme or the text scale changes (the 760 px switch, the reading aid's text size,
// dark and light, high contrast) ends up exactly as the same screen built afresh after the change: the page
// on show, and the page that was hidden when it is shown next, and the first again once it is hidden.
TEST_P(Restyle, AScreenAfterAChangeIsTheScreenBuiltAfterIt) {
    install(GetParam().from);
    std::unique_ptr<QStackedWidget> changed = sampleScreen();
    changed->show();
    settle();

    install(GetParam().to);
    settle();
    std::unique_ptr<QStackedWidget> fresh = sampleScreen();
    fresh->show();
    settle();

    expectLikeFresh(*changed, *fresh, 0);
    expectLikeFresh(*changed, *fresh, 1);
    // The first page again, with its tabs' hidden one shown.
    for (QStackedWidget* screen : {changed.get(), fresh.get()})
        screen->widget(0)->findChild<QTabWidget*>()->setCurrentIndex(1);
    expectLikeFresh(*changed, *fresh, 0);
}

const Change kChanges[] = {
    {"narrower_window", {Brightness::Light, false, 1.15}, {Brightness::Light, false, 1.0}},
    {"wider_window", {Brightness::Light, false, 1.0}, {Brightness::Light, false, 1.15}},
    {"larger_text", {Brightness::Light, false, 1.15}, {Brightness::Light, false, 1.15 * 1.3}},
    {"dark", {Brightness::Light, false, 1.15}, {Brightness::Dark, false, 1.15}},
    {"high_contrast", {Brightness::Dark, false, 1.0}, {Brightness::Dark, true, 1.0}},
    {"light_and_narrower", {Brightness::Dark, true, 1.3}, {Brightness::Light, false, 1.0}},
};

INSTANTIATE_TEST_SUITE_P(Changes, Restyle, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Two text-size changes while a page stays hidden: it is shown at the last size, not the first.
TEST(RestyleHidden, APageHiddenThroughTwoChangesShowsTheLastSize) {
    install({Brightness::Light, false, 1.0});
    std::unique_ptr<QStackedWidget> changed = sampleScreen();
    changed->show();
    settle();
    install({Brightness::Light, false, 1.15});
    settle();
    install({Brightness::Light, false, 1.3});
    settle();
    std::unique_ptr<QStackedWidget> fresh = sampleScreen();
    fresh->show();
    settle();
    expectLikeFresh(*changed, *fresh, 1);
    install({});
}

} // namespace
