/*
 * Exercises the folding widgets: accordion sections, filter drawers and the header they are opened
 * by. Both sections and drawers store whether they were left open under a string id in memory that
 * outlives the widget, so a widget built later with the same id starts as the last one was left.
 * That memory is shared by the whole process, which is why the fixture empties it around each
 * test. Toggling changes the open flag at once while the body's height follows through an
 * animation, so the tests read the flag directly and move the animation's clock by hand.
 */
#include "app/theme/theme.h"
#include "app/ui/accordion_section.h"
#include "app/ui/animated_size.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/fold_header.h"
#include "app/ui/reduced_motion.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace verallo;

namespace {

class FoldingTest : public ::testing::Test {
protected:
    // Clearing here as well as in TearDown keeps a test from starting with sections or drawers
    // left open by whatever ran before it.
    void SetUp() override {
        buildTheme(Brightness::Light, false);
        accordionMemory().clear();
        FilterDrawer::resetMemoryForTesting();
    }
    void TearDown() override {
        accordionMemory().clear();
        FilterDrawer::resetMemoryForTesting();
    }

    // The labels are made without a parent, so the list has to be handed to a widget that takes
    // them over.
    static QList<QWidget*> tools(int n) {
        QList<QWidget*> list;
        for (int i = 0; i < n; ++i)
            list.append(new QLabel(QStringLiteral("Herramienta %1").arg(i + 1)));
        return list;
    }

    // Gives back a drawer that is already sized and shown, because the visibility of the clear
    // button means nothing in a hidden parent. `clears` may be null; otherwise it must outlive the
    // drawer, whose callback writes through it.
    static std::unique_ptr<FilterDrawer> drawer(const QString& id, QStringList labels,
                                                bool initiallyOpen = false, int* clears = nullptr) {
        auto d = std::make_unique<FilterDrawer>(
            id, new QLabel(QStringLiteral("Controles")), std::move(labels),
            [clears] {
                if (clears)
                    ++*clears;
            },
            initiallyOpen);
        d->resize(360, d->sizeHint().height());
        d->show();
        return d;
    }
};

// Qt keeps the returned interface in its own cache, so callers must not delete it.
QAccessibleInterface* accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

TEST_F(FoldingTest, AccordionCountsNestedToolsAndAnnouncesThem) {
    auto* nested = new AccordionSection(QStringLiteral("inicio/dentro"), QStringLiteral("Dentro"),
                                        VrIcons::inventory, tools(3), QStringLiteral("Tres"));
    QList<QWidget*> children = tools(2);
    children.append(nested);
    AccordionSection section(QStringLiteral("inicio/resumen"), QStringLiteral("Resumen de tu negocio"),
                             VrIcons::receipt, children,
                             QStringLiteral("Semana, mes, tasa y lo más vendido"));
    // Two labels plus the three inside the nested section make 5. The nested section adds its
    // tools but is not counted as a tool itself, which would give 6.
    EXPECT_EQ(section.count(), 5);
    auto* node = accessible(section.header());
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Resumen de tu negocio, 5 herramientas"));
    EXPECT_TRUE(node->state().expandable);
    EXPECT_FALSE(node->state().expanded);
}

TEST_F(FoldingTest, AccordionRemembersHowItWasLeftForTheRestOfTheRun) {
    {
        AccordionSection first(QStringLiteral("inicio/resumen"), QStringLiteral("Resumen"), VrIcons::receipt,
                               tools(2), QStringLiteral("s"));
        first.show();
        EXPECT_FALSE(first.isOpen());
        // The section records its state without having been toggled, so an untouched one is
        // remembered as closed.
        ASSERT_TRUE(accordionMemory().contains(QStringLiteral("inicio/resumen")));
        first.header()->accessibleNodePress();
        EXPECT_TRUE(first.isOpen());
        EXPECT_TRUE(accessible(first.header())->state().expanded);
        ASSERT_EQ(first.body()->animation()->state(), QAbstractAnimation::Running);
        EXPECT_EQ(first.body()->animation()->duration(), AccordionSection::kFoldMs);
        // Setting the clock to the full duration finishes the fold without waiting in real time.
        // The body and the chevron have separate animations, so both are moved on.
        first.body()->animation()->setCurrentTime(AccordionSection::kFoldMs);
        first.turnAnimation()->setCurrentTime(AccordionSection::kFoldMs);
        EXPECT_GT(first.body()->shownHeight(), 0);
        EXPECT_DOUBLE_EQ(first.chevron()->turns(), 0.5);
    }
    // The first section is gone by now, so its open state can only come from the memory. The
    // chevron is already at half a turn with no animation to carry it there.
    AccordionSection again(QStringLiteral("inicio/resumen"), QStringLiteral("Resumen"), VrIcons::receipt,
                           tools(2), QStringLiteral("s"));
    EXPECT_TRUE(again.isOpen());
    EXPECT_DOUBLE_EQ(again.chevron()->turns(), 0.5);

    // Rebuilt under an id nobody remembers: the flag stays; under a remembered one it follows that.
    again.setId(QStringLiteral("inicio/otro"));
    EXPECT_TRUE(again.isOpen());
    accordionMemory().insert(QStringLiteral("inicio/cerrado"), false);
    again.setId(QStringLiteral("inicio/cerrado"));
    EXPECT_FALSE(again.isOpen());
}

TEST_F(FoldingTest, AccordionUnderReducedMotionJumps) {
    // Declared before the section so that it is in force while the section is built and toggled,
    // and is lifted after the section is destroyed.
    ScopedReduceMotion reduced(true);
    AccordionSection section(QStringLiteral("x"), QStringLiteral("X"), VrIcons::receipt, tools(1),
                             QStringLiteral("s"));
    section.show();
    section.toggle();
    // The body has to be at its target height as soon as toggle() returns, since nothing here runs
    // the event loop.
    EXPECT_NE(section.body()->animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(section.body()->shownHeight(), section.body()->targetHeight());
    EXPECT_GT(section.body()->shownHeight(), 0);
}

TEST_F(FoldingTest, ADrawerWithoutActiveFiltersShowsNoBadgeSummaryOrClearInAnyState) {
    auto d = drawer(QStringLiteral("productos"), {});
    // The first pass looks at the closed drawer and the second at the open one, after the toggle
    // at the end of the first.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(d->badgeText(), QString());
        EXPECT_EQ(d->summaryText(), QString());
        EXPECT_FALSE(d->clearButton()->isVisible());
        d->toggle();
    }
}

TEST_F(FoldingTest, AClosedDrawerSummarisesItsFiltersUntilOpened) {
    int clears = 0;
    auto d = drawer(QStringLiteral("productos"), {QStringLiteral("Bebidas")}, false, &clears);
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(d->badgeText(), QStringLiteral("1"));
    EXPECT_EQ(d->summaryText(), QStringLiteral("Bebidas"));
    ASSERT_TRUE(d->clearButton()->isVisible());
    EXPECT_EQ(d->clearButton()->toolTip(), QStringLiteral("Quitar filtros"));
    EXPECT_EQ(accessible(d->header())->text(QAccessible::Name), QStringLiteral("Mostrar filtros"));
    EXPECT_DOUBLE_EQ(d->chevron()->turns(), 0.0);
    // The click reaches the callback, which here just counts. The labels are replaced from
    // outside, through setActiveLabels below.
    d->clearButton()->click();
    EXPECT_EQ(clears, 1);

    d->setActiveLabels({QStringLiteral("Bebidas"), QStringLiteral("Con stock bajo")});
    EXPECT_EQ(d->badgeText(), QStringLiteral("2"));
    EXPECT_EQ(d->summaryText(), QStringLiteral("Bebidas · Con stock bajo"));

    // Opening takes away the badge, the summary and the clear button together, though both labels
    // are still set.
    QTest::mouseClick(d->header(), Qt::LeftButton, {}, d->header()->rect().center());
    EXPECT_TRUE(d->isOpen());
    EXPECT_EQ(d->badgeText(), QString());
    EXPECT_EQ(d->summaryText(), QString());
    EXPECT_FALSE(d->clearButton()->isVisible());
    // The chevron is already fully turned while the body is still unfolding, so its turn does not
    // wait for the animation checked below.
    EXPECT_DOUBLE_EQ(d->chevron()->turns(), 0.5);
    EXPECT_EQ(accessible(d->header())->text(QAccessible::Name), QStringLiteral("Ocultar filtros"));
    EXPECT_TRUE(accessible(d->header())->state().expanded);
    ASSERT_EQ(d->body()->animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(d->body()->animation()->duration(), FilterDrawer::kFoldMs);
}

TEST_F(FoldingTest, DrawersOfOneIdShareTheirMemoryButInitiallyOpenAlwaysOpens) {
    auto a = drawer(QStringLiteral("historial"), {});
    // Toggling stores "open" for this id, so the second drawer starts open although the first
    // still exists. Another id is not affected.
    a->toggle();
    auto b = drawer(QStringLiteral("historial"), {});
    EXPECT_TRUE(b->isOpen());
    auto other = drawer(QStringLiteral("conteo"), {});
    EXPECT_FALSE(other->isOpen());

    b->toggle();
    // The memory says closed after b was toggled back, and the initiallyOpen flag overrides it.
    auto forced = drawer(QStringLiteral("historial"), {}, true);
    EXPECT_TRUE(forced->isOpen());
    // Closing the forced drawer is remembered like any other toggle: a plain drawer then starts
    // closed, while one built with the flag opens again.
    forced->toggle();
    EXPECT_FALSE(drawer(QStringLiteral("historial"), {})->isOpen());
    EXPECT_TRUE(drawer(QStringLiteral("historial"), {}, true)->isOpen());
}

TEST_F(FoldingTest, AHeaderShowsWhereTheKeysAreWhenTheyCameFromTheKeyboardOrTheProgram) {
    QWidget window;
    auto* before = new QToolButton(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    auto* header = new FoldHeader(
        8, [] {}, &window);
    header->setGeometry(0, 30, 200, 40);
    window.resize(200, 80);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus();
    // The reference picture is taken while the focus is on the other button, so any later
    // difference comes from the header being focused.
    const QImage idle = header->grab().toImage();

    // Qt::OtherFocusReason is what setFocus() passes when called without a reason, so it stands
    // for focus moved by the program.
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::OtherFocusReason}) {
        before->setFocus();
        header->setFocus(reason);
        EXPECT_NE(header->grab().toImage(), idle) << "reason " << int(reason);
    }
    before->setFocus();
    EXPECT_EQ(header->grab().toImage(), idle);
}
