/*
 * Exercises the category chooser of the product form: a combo box whose first entry means no
 * category and whose last one opens a dialog to create one. The fixture records each choice
 * reported through the callback, so tests can tell a reported "none" from no report at all.
 * Creating goes through the dialog to the fake backend, and tests compare three places afterwards:
 * the recorded choices, the combo and the server's table.
 */
#include "products_ui_fixture.h"

#include "features/products/ui/category_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWheelEvent>

using namespace verallo;
using namespace verallo::test;

namespace {

QStringList entries(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

class CategoryFieldTest : public ProductsUiTest {
protected:
    // The id is looked up by name in the backend's table after the base setup has filled it, so no
    // test depends on a fixed id.
    void SetUp() override {
        ProductsUiTest::SetUp();
        membership();
        for (const Json& row : backend.table(QStringLiteral("categories")))
            if (row["name"] == "Bebidas")
                drinks = qstr(row["id"].get<std::string>());
    }

    // Returns only once the combo holds five entries: none, the three categories and the creating
    // one. Tests rely on this when they choose by index, with 0 for none and 4 for creating. The
    // window is passed as parent and owns the field, so nobody deletes it.
    CategoryField* field(std::optional<QString> current) {
        auto* made = new CategoryField(
            *container, std::move(current),
            [this](const std::optional<QString>& id) { changes.push_back(id); }, window.get());
        made->show();
        runUntil([&] { return made->combo()->count() == 5; });
        return made;
    }

    // Chooses the entry at `index` the way the user does.
    static void choose(CategoryField* field, int index) { emit field->combo()->activated(index); }

    QString drinks;
    // An element without a value means "no category" was chosen; an empty vector means nothing was
    // reported.
    std::vector<std::optional<QString>> changes;
};

TEST_F(CategoryFieldTest, ListsTheCategoriesBetweenNoneAndTheCreatingEntry) {
    CategoryField* chooser = field(drinks);
    EXPECT_EQ(
        entries(chooser->combo()),
        (QStringList{QStringLiteral("Sin categoría"), QStringLiteral("Alimentos"), QStringLiteral("Bebidas"),
                     QStringLiteral("Limpieza"), QStringLiteral("+ Nueva categoría…")}));
    EXPECT_EQ(chooser->combo()->currentText(), QStringLiteral("Bebidas"));
    choose(chooser, 0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0]);

    // An id that is not among the categories shows as none.
    CategoryField* orphan = field(QStringLiteral("deleted-category"));
    EXPECT_EQ(orphan->combo()->currentText(), QStringLiteral("Sin categoría"));
}

TEST_F(CategoryFieldTest, CancellingOrABlankNameChangesNothing) {
    CategoryField* chooser = field(drinks);
    // The first pass cancels, the second confirms a name made of blanks; both must end the same
    // way.
    for (const bool blank : {false, true}) {
        choose(chooser, 4);
        // The creating entry is an action, not a category, so the field goes on showing the
        // earlier choice while the dialog is open.
        EXPECT_EQ(chooser->combo()->currentText(), QStringLiteral("Bebidas"));
        SoftDialog* open = dialog();
        ASSERT_NE(open, nullptr);
        if (blank) {
            open->findChild<QLineEdit*>(QStringLiteral("categoryName"))->setText(QStringLiteral("   "));
            press(open, "create");
        } else {
            press(open, "cancel");
        }
        // The dialog has to be on its way out before the next pass, which asks for the open dialog
        // again.
        runUntil([&] { return open->isClosing(); });
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(backend.count(QStringLiteral("POST"), rpcPath(QStringLiteral("create_category"))), 0);
    EXPECT_EQ(chooser->currentId(), drinks);
}

TEST_F(CategoryFieldTest, ANewCategoryIsCreatedAndChosen) {
    CategoryField* chooser = field(std::nullopt);
    choose(chooser, 4);
    SoftDialog* open = dialog();
    ASSERT_NE(open, nullptr);
    QLineEdit* name = open->findChild<QLineEdit*>(QStringLiteral("categoryName"));
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Ej.: Bebidas, Repuestos, Aseo"));
    // The spaces around the name are typed on purpose: the server must receive "Aseo" without
    // them.
    QTest::keyClicks(name, QStringLiteral(" Aseo "));
    press(open, "create");
    ASSERT_TRUE(runUntil([&] { return !changes.empty(); }));
    ASSERT_TRUE(changes[0].has_value());
    EXPECT_EQ(backend.table(QStringLiteral("categories")).back()["name"], "Aseo");
    // The callback reports the id the server gave to the new row, not the typed name.
    EXPECT_EQ(*changes[0], qstr(backend.table(QStringLiteral("categories")).back()["id"].get<std::string>()));
    ASSERT_TRUE(runUntil([&] { return chooser->combo()->currentText() == QStringLiteral("Aseo"); }));
    // The five entries plus the new category; the field reloaded its list instead of only showing
    // the name.
    EXPECT_EQ(chooser->combo()->count(), 6);
}

// The server made the category but its answer was lost: it is read back and chosen, not reported as failed.
TEST_F(CategoryFieldTest, ACategoryWhoseAnswerIsLostIsStillCreatedAndChosen) {
    backend.addFault("POST", rpcPath(QStringLiteral("create_category")), Fault::committedThenDropped(1));
    CategoryField* chooser = field(std::nullopt);
    choose(chooser, 4);
    SoftDialog* open = dialog();
    ASSERT_NE(open, nullptr);
    open->findChild<QLineEdit*>(QStringLiteral("categoryName"))->setText(QStringLiteral("Aseo"));
    press(open, "create");
    ASSERT_TRUE(runUntil([&] { return !changes.empty(); }));
    ASSERT_TRUE(changes[0].has_value());
    EXPECT_EQ(*changes[0], qstr(backend.table(QStringLiteral("categories")).back()["id"].get<std::string>()));
    // The lost answer must not lead to a second request, which would clash with the category
    // already made.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), rpcPath(QStringLiteral("create_category"))), 1);
    EXPECT_TRUE(message().isEmpty()) << message().toStdString();
}

TEST_F(CategoryFieldTest, ADuplicateNameIsToldInItsOwnWords) {
    CategoryField* chooser = field(drinks);
    choose(chooser, 4);
    SoftDialog* open = dialog();
    ASSERT_NE(open, nullptr);
    // Differs from the existing "Bebidas" only in letter case, which is enough to count as a
    // duplicate.
    open->findChild<QLineEdit*>(QStringLiteral("categoryName"))->setText(QStringLiteral("bebidas"));
    press(open, "create");
    ASSERT_TRUE(runUntil([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(), QStringLiteral("Ya existe una categoría con ese nombre."));
    // A taken name is something the user can correct, so it is told in a plain bar without the
    // error style.
    EXPECT_FALSE(MessageBarManager::forContext(window.get())->current()->isError());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(chooser->combo()->currentText(), QStringLiteral("Bebidas"));
}

TEST_F(CategoryFieldTest, TheWheelChangesTheChoiceOnlyWhileTheFieldHasTheFocus) {
    CategoryField* chooser = field(drinks);
    // Gives the focus to another widget, so that the first roll surely finds the combo without it.
    QWidget* other = new QLineEdit(window.get());
    other->show();
    other->setFocus();
    QComboBox* combo = chooser->combo();
    // Sends one notch downwards straight to the combo. Delivery does not depend on the focus, so
    // any difference between the two rolls comes from how the combo handles the event. With focus,
    // one notch moves from "Bebidas" to the next entry, "Limpieza".
    const auto roll = [combo] {
        const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(combo, &wheel);
    };
    roll();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Bebidas")) << "a form rolled past it keeps its category";
    combo->setFocus();
    roll();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Limpieza"));
}
