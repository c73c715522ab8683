/*
 * Takes a supplier form through check and save, and compares what was sent, what the backend
 * stored and what the outcome says. A new supplier needs its id from the server, so a lost answer
 * is settled by reading the list back. Text is trimmed and judged before a call is made, and
 * optional fields left blank travel as null. Most tests save through a helper that builds a flow
 * for that one save.
 */
#include "../suppliers_fixture.h"

#include "features/parties/data/supplier_editor_flow.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class SupplierEditorFlowTest : public SuppliersTest {
protected:
    // Each call stands for one opening of the editor, with no state carried over from an earlier
    // save. The flow is a local, so the await has to finish before it goes out of scope.
    SupplierSaveOutcome save(std::optional<Supplier> supplier, SupplierForm form) {
        SupplierEditorFlow flow(*container, std::move(supplier));
        return await(flow.save(std::move(form)));
    }
    // The last save sent (a new supplier's save also reads the list around it).
    Json lastCall() {
        for (auto it = backend.requests().rbegin(); it != backend.requests().rend(); ++it)
            if (it->path == QLatin1String("/rpc/upsert_supplier"))
                return it->json();
        return nullptr;
    }
};

TEST_F(SupplierEditorFlowTest, ANameNeedsTwoLettersAfterTrimming) {
    SupplierEditorFlow flow(*container, std::nullopt);
    struct Case {
        const char* name;
        bool accepted;
    };
    // The two letters are counted after trimming: " B  " is four characters long but leaves one.
    // "Ñico" shows that letters outside plain ASCII count too.
    for (const Case& c : {Case{"", false}, Case{"A", false}, Case{"   ", false}, Case{" B  ", false},
                          Case{"Al", true}, Case{"  Ñico ", true}})
        EXPECT_EQ(std::holds_alternative<SupplierInput>(flow.check({QString::fromUtf8(c.name), {}, {}})),
                  c.accepted)
            << c.name;
    // The same rule must hold through save() and not just in check(), and must stop the name
    // before a request is made.
    const SupplierSaveOutcome refused = save(std::nullopt, {QStringLiteral("A"), {}, {}});
    EXPECT_EQ(refused.kind, SupplierSaveOutcome::Kind::Invalid);
    EXPECT_EQ(refused.message, QStringLiteral("Escribe un nombre (al menos 2 letras)."));
    EXPECT_EQ(calls("upsert_supplier"), 0);
}

// One press whose answer is lost after the server made the supplier: read back, made once, said saved.
TEST_F(SupplierEditorFlowTest, ANewSupplierWhoseAnswerIsLostIsMadeOnce) {
    backend.addFault("POST", rpcPath(QStringLiteral("upsert_supplier")), Fault::committedThenDropped(1));
    const SupplierSaveOutcome saved = save(std::nullopt, {QStringLiteral("Granja"), {}, {}});
    ASSERT_EQ(saved.kind, SupplierSaveOutcome::Kind::Saved) << saved.message.toStdString();
    EXPECT_EQ(saved.name, QStringLiteral("Granja"));
    EXPECT_EQ(backend.table(QStringLiteral("suppliers")).size(), 1u);
    // A resend would make this two. One call and one row mean that the supplier was recognised in
    // the list read after the lost answer.
    EXPECT_EQ(calls("upsert_supplier"), 1);
    // The id never arrived in an answer to the save, so it has to come from the row that was read
    // back.
    EXPECT_EQ(backend.table(QStringLiteral("suppliers"))[0]["id"], sstr(saved.supplierId));
}

TEST_F(SupplierEditorFlowTest, ANameOfInvisibleCharactersIsRefused) {
    SupplierEditorFlow flow(*container, std::nullopt);
    // Three characters that show nothing: zero-width spaces around a word joiner. They are not
    // ordinary blanks, so a rule that trims and counts would accept them.
    EXPECT_FALSE(
        std::holds_alternative<SupplierInput>(flow.check({QString::fromUtf8("\u200B\u2060\u200B"), {}, {}})));
    // Two null characters, joined by hand because fromUtf8 on a C string stops at the first null
    // and would test an empty name instead.
    EXPECT_FALSE(std::holds_alternative<SupplierInput>(flow.check({QString(QChar(0)) + QChar(0), {}, {}})));
}

TEST_F(SupplierEditorFlowTest, ANewSupplierComesBackWithItsIdAndName) {
    const SupplierSaveOutcome saved =
        save(std::nullopt, {QStringLiteral("  Granja Los Álamos "), QStringLiteral(" "), QString()});
    ASSERT_EQ(saved.kind, SupplierSaveOutcome::Kind::Saved);
    // The outcome carries the trimmed name, so a caller can show it without reading the list
    // again.
    EXPECT_EQ(saved.name, QStringLiteral("Granja Los Álamos"));
    // The phone was one blank and the notes a null string; both are sent as null. A null id is
    // what asks for a new supplier.
    EXPECT_EQ(lastCall(), (Json{{"p_business", sstr(business())},
                                {"p_id", nullptr},
                                {"p_name", "Granja Los Álamos"},
                                {"p_phone", nullptr},
                                {"p_notes", nullptr}}));
    EXPECT_EQ(backend.table(QStringLiteral("suppliers")).back()["id"], sstr(saved.supplierId));
}

TEST_F(SupplierEditorFlowTest, AnEditSendsItsIdAndEmptiedTextsAsNull) {
    const QString ana = addSupplier("Ana", "555 1234", "Lunes");
    // The editor starts from the record as the list gives it, so its initial form shows the values
    // the server holds.
    const Supplier record = suppliers().front();
    SupplierEditorFlow flow(*container, record);
    EXPECT_EQ(flow.title(), QStringLiteral("Editar proveedor"));
    EXPECT_EQ(flow.initial(), (SupplierForm{"Ana", "555 1234", "Lunes"}));
    EXPECT_FALSE(flow.isChanged({"Ana", "555 1234", "Lunes"}));
    // Emptying an optional field is a change too, and must be told apart from leaving it alone.
    EXPECT_TRUE(flow.isChanged({"Ana", "", "Lunes"}));

    const SupplierSaveOutcome saved = await(flow.save({QStringLiteral("Ana María"), QString(), QString()}));
    ASSERT_EQ(saved.kind, SupplierSaveOutcome::Kind::Saved);
    EXPECT_EQ(saved.supplierId, ana);
    // The known id makes this an update of Ana; sent as null it would add a second supplier beside
    // her.
    EXPECT_EQ(lastCall()["p_id"], sstr(ana));
    EXPECT_EQ(lastCall()["p_phone"], nullptr);
    EXPECT_EQ(lastCall()["p_notes"], nullptr);
    // The list is read again with the new name.
    EXPECT_EQ(names(suppliers()), QStringList{"Ana María"});
}

TEST_F(SupplierEditorFlowTest, AFailedSaveGivesTheFriendlyText) {
    goOfflineForSuppliers();
    const SupplierSaveOutcome failed = save(std::nullopt, {QStringLiteral("Ana"), {}, {}});
    EXPECT_EQ(failed.kind, SupplierSaveOutcome::Kind::Failed);
    EXPECT_FALSE(failed.message.isEmpty());
    // The original error is kept next to the friendly text, which by itself does not say what went
    // wrong.
    EXPECT_TRUE(failed.error);
}

} // namespace
