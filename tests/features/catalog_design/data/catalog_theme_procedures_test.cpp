/*
 * Sends designs straight to the set_catalog_theme procedure through the client and checks what the
 * server refuses, stores and answers. One table of bad designs pairs each with the error code and
 * field it must come back with, and afterwards the business row must still hold no design. A
 * second test stores a good design, reads the derived colours out of the answer and then resets it
 * with null.
 */
#include "design_fixture.h"

#include "core/backend/backend_errors.h"

namespace verallo {
namespace {

using test::await;

// The server checks the whole design again, whatever the app checked: what a client that skipped the local
// check would send.
class CatalogThemeProceduresTest : public test::DesignTest {
protected:
    // A refusal comes out of await as a PostgrestException; otherwise the result is the bundle the
    // server answers with.
    Json setTheme(Json theme) {
        return await(client->rpc(QStringLiteral("set_catalog_theme"),
                                 Json{{"p_business", "b-1"}, {"p_theme", std::move(theme)}}));
    }
};

TEST_F(CatalogThemeProceduresTest, RefusalsNameTheCodeAndTheField) {
    // The logo of the other business really exists, so its address below is refused for whose
    // folder it is in and not for a missing file.
    backend.putObject(QStringLiteral("b-2/brand/logo-1.jpg"), "jpeg");
    struct Case {
        const char* theme;
        const char* code;
        const char* field;
    };
    const Case cases[] = {
        {R"({"tagline":"Hola\u007f"})", "INVALID_TEXT", "tagline"},
        {R"({"announcement":{"text":"Hoy\u2028gratis"}})", "INVALID_TEXT", "announcement"},
        {R"({"tagline":"<b>Hola</b>"})", "INVALID_TEXT", "tagline"},
        {R"({"wa_message":"Hola {cliente} {pedido}"})", "INVALID_WA_TEMPLATE", "wa_message"},
        {R"({"hours":{"mon":{"open":"9:00","close":"18:00"}}})", "INVALID_HOURS", "hours"},
        {R"({"hours":{"mon":{"open":"18:00","close":"09:00"}}})", "INVALID_HOURS", "hours"},
        {R"({"accent":"#0e8f6b"})", "INVALID_COLOR", "accent"},
        {R"({"palette":"inventada"})", "INVALID_THEME", "palette"},
        {R"({"font_scale":2})", "INVALID_THEME", "font_scale"},
        {R"({"featured":["no-existe"]})", "PRODUCT_NOT_FOUND", "featured"},
        {R"({"logo_url":"https://otro.sitio/logo.jpg"})", "INVALID_IMAGE_URL", "logo_url"},
        {R"({"logo_url":"http://127.0.0.1/storage/v1/object/public/productos/b-2/brand/logo-1.jpg"})",
         "INVALID_IMAGE_URL", "logo_url"},
        {R"({"social":{"instagram":"http://instagram.com/elsol"}})", "INVALID_URL", "social"},
        {R"({"announcement":{"text":"Hoy","ends_on":"2020-01-01"}})", "INVALID_DATE", "announcement"},
        {R"({"profile_gradient":{"from":"#FFFFFF","to":"#000000"}})", "LOW_CONTRAST", "profile_gradient"},
        {R"("tema")", "INVALID_THEME", nullptr},
    };
    for (const Case& c : cases) {
        try {
            setTheme(Json::parse(c.theme));
            ADD_FAILURE() << "stored: " << c.theme;
        } catch (const PostgrestException& refused) {
            EXPECT_EQ(refused.message(), QLatin1String(c.code)) << c.theme;
            const Json details = refused.details().value_or(Json());
            // The details arrive as a JSON string that itself holds JSON text, hence the second
            // parse before the field can be read.
            if (c.field)
                EXPECT_EQ(Json::parse(details.get<std::string>())["field"], c.field) << c.theme;
        }
    }
    EXPECT_TRUE(business().value("catalog_theme", Json()).is_null()) << "nothing of a refused design is kept";
}

TEST_F(CatalogThemeProceduresTest, AStoredDesignAnswersWithItsInksAndPalettes) {
    // newer_key stands for a key this app does not know; the server must store it unchanged.
    const Json bundle = setTheme(Json{{"palette", "mercado"}, {"accent", "#FFD60A"}, {"newer_key", {1, 2}}});
    EXPECT_EQ(business()["catalog_theme"]["newer_key"], Json::array({1, 2}));
    EXPECT_EQ(bundle["presets"].size(), 6u);
    const std::optional<ResolvedAccent> resolved = ResolvedAccent::fromJson(bundle["resolved"]);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->adjusted) << "yellow does not read on a light page";
    // 4.5 is the WCAG AA minimum contrast for normal text. The adjusted ink has to reach it where
    // the plain yellow does not.
    EXPECT_GE(contrast(resolved->inkLight, QColor(0xFF, 0xF8, 0xF1)), 4.5);
    // Null clears the stored design, yet the answer carries an empty object as its theme, so a
    // reader need not handle null there.
    const Json reset = setTheme(nullptr);
    EXPECT_TRUE(business()["catalog_theme"].is_null());
    EXPECT_EQ(reset["theme"], Json::object());
}

} // namespace
} // namespace verallo
