/*
 * Holds what the gallery tests share: a sample shop, drawing a widget into an image, and the
 * checks a picture must pass. shootLightAndDark draws and checks a window in both themes, then
 * hands it to expectNoAmountCut. That one runs largestTextPass, which sets the largest text size,
 * gathers shortened texts and too narrow labels, and keeps those readsAsAmount accepts. Theme,
 * text scale and elision watcher are shared by the whole process, so the functions that change
 * them put them back before returning.
 */
#include "gallery_support.h"

#include "app/root/verallo_app.h"
#include "app/shell/shell_nav.h"
#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/plain_label.h"
#include "app/ui/text_block.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "support/contrast.h"
#include "support/event_loop.h"
#include "support/readable_controls.h"
#include "support/settle.h"

#include "support/sample_products.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace verallo::test {

// The gaps are on purpose: some products have no category, SKU or minimum, so screens are seen
// without them. The detergent is the low one, with 3 in stock against a minimum of 5, and the beer
// has gone below zero at -2.
QList<Product> galleryShopProducts() {
    const QString drinks = QStringLiteral("c-drinks"), food = QStringLiteral("c-food"),
                  cleaning = QStringLiteral("c-clean");
    return makeProducts({
        {.name = QStringLiteral("Café molido 250 g"),
         .price = 650,
         .stock = QStringLiteral("24"),
         .category = food,
         .sku = QStringLiteral("750100000010"),
         .image = kGalleryPhoto},
        {.name = QStringLiteral("Refresco de cola 355 ml"),
         .price = 180,
         .stock = QStringLiteral("48"),
         .category = drinks,
         .sku = QStringLiteral("750100000001"),
         .pack = QStringLiteral("24")},
        {.name = QStringLiteral("Arroz"),
         .price = 320,
         .stock = QStringLiteral("1.5"),
         .unit = QStringLiteral("kg"),
         .fraction = true,
         .category = food},
        {.name = QStringLiteral("Aceite vegetal 1 L"),
         .price = 990,
         .stock = QStringLiteral("0"),
         .category = food},
        {.name = QStringLiteral("Detergente en polvo de lavado a mano, bolsa grande de 5 kg"),
         .price = 1850,
         .stock = QStringLiteral("3"),
         .minStock = QStringLiteral("5"),
         .category = cleaning},
        {.name = QStringLiteral("Ñame"),
         .price = 120,
         .stock = QStringLiteral("12"),
         .unit = QStringLiteral("lb")},
        {.name = QStringLiteral("Galletas de soda"), .price = 210, .stock = QStringLiteral("1")},
        {.name = QStringLiteral("Cerveza clara 355 ml"),
         .price = 240,
         .stock = QStringLiteral("-2"),
         .category = drinks,
         .active = false},
    });
}

// Lines are added in the order of `lines`. An id that matches no product adds nothing and reports
// nothing, so a mistyped id shows up as a missing line. add() returns the new cart, hence the
// assignment.
Cart galleryCart(const QList<Product>& products, const QList<std::pair<QString, QString>>& lines) {
    Cart cart;
    for (const auto& [id, quantity] : lines)
        for (const Product& product : products)
            if (product.id() == id)
                cart = cart.add(CartLine(product.id(), product.name(), product.row().priceCup,
                                         Decimal::parse(quantity), product.row().allowsFraction));
    return cart;
}

QList<ProductCategory> galleryShopCategories() {
    return {{QStringLiteral("c-drinks"), QStringLiteral("Bebidas")},
            {QStringLiteral("c-food"), QStringLiteral("Alimentos")},
            {QStringLiteral("c-clean"), QStringLiteral("Limpieza")}};
}

QImage galleryPhoto(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(0x6F, 0x4E, 0x37));
    gradient.setColorAt(1, QColor(0xC8, 0x9B, 0x6D));
    // A new QImage holds undefined pixels, so the gradient has to cover the whole picture before
    // the circle is drawn.
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(0x3B, 0x24, 0x14));
    painter.setPen(Qt::NoPen);
    // A centred circle half as wide as the picture: with a side of 100 it runs from 25 to 75.
    // Dividing by 4.0 keeps the fraction for sides that 4 does not divide.
    painter.drawEllipse(QRectF(side / 4.0, side / 4.0, side / 2.0, side / 2.0));
    return image;
}

Membership galleryMember(bool admin) {
    return Membership(QStringLiteral("America/Havana"), QStringLiteral("biz-1"),
                      QStringLiteral("Bodega La Esquina"),
                      admin ? QStringLiteral("admin") : QStringLiteral("seller"));
}

void drainDatabase(AppDatabase& database) {
    // A fixed number of rounds, so the call ends even if the work keeps bringing more.
    settle(database, {.rounds = 12});
}

QImage renderAt(QWidget* widget, qreal dpr) {
    // The background is read at the time of the call, so it follows a theme switched between two
    // shots.
    return renderAt(widget, dpr, AppColors::background());
}

QImage renderAt(QWidget* widget, qreal dpr, const QColor& background) {
    // A box that follows its content's height (a screen's intro card opening) grows on the wall clock: a shot
    // taken before it ends would show the content cut, however fast the screen was made. Shots are of where it
    // ends.
    bool moved = false;
    for (AnimatedSize* box : widget->findChildren<AnimatedSize*>())
        if (box->animation()->state() == QAbstractAnimation::Running) {
            // Going to the total duration finishes the animation, so it does not move again while
            // the events below run.
            box->animation()->setCurrentTime(box->animation()->totalDuration());
            moved = true;
        }
    // The new height reaches the surrounding layouts through events. When no box was growing none
    // are run, and the widget is drawn exactly as the test left it.
    if (moved)
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    // The image is measured in device pixels: a 420 by 1000 widget at a dpr of 2 gives 840 by
    // 2000. Setting the ratio before drawing lets the widget paint in its own units.
    QImage image((QSizeF(widget->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(background);
    // Without DrawWindowBackground, a widget that does not fill its own background lets the colour
    // filled in above show through.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Expects the light theme to be on already, since the first picture is taken without setting it.
void shootLightAndDark(QWidget* window, const QString& base, const QString& name, QWidget* within) {
    const auto settle = [] {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    const QImage light = renderAt(window, 2);
    EXPECT_TRUE(light.save(base + QStringLiteral("-light.png"))) << base.toStdString();
    EXPECT_FALSE(isOneColour(light, 3)) << name.toStdString();
    // The count must be above zero, so a window where no text was found fails too, instead of
    // passing for lack of anything to check.
    EXPECT_GT(expectReadableTexts(window, light, name + QStringLiteral(" light"), within), 0);
    // What the screen reader finds on the same screen: every control named, by words.
    expectNamedControls(within ? within : window, name);

    // The window stays up while the theme changes, so a widget that kept a colour from when it was
    // built shows it in the dark picture.
    applyTheme(buildTheme(Brightness::Dark, false));
    settle();
    const QImage dark = renderAt(window, 2);
    EXPECT_TRUE(dark.save(base + QStringLiteral("-dark.png"))) << base.toStdString();
    EXPECT_GT(expectReadableTexts(window, dark, name + QStringLiteral(" dark"), within), 0);
    applyTheme(buildTheme(Brightness::Light, false));
    settle();
    // Comes last because it changes the text size and lays the window out again; by now both
    // pictures are saved.
    expectNoAmountCut(window, base, name, within);
}

bool readsAsAmount(const QString& text) {
    static const QRegularExpression digit(QStringLiteral("\\d"));
    if (!text.contains(digit))
        return false;
    // Takes a grouped figure as one number: "1.234.567,89" and "14:30" are one match each.
    static const QRegularExpression number(QStringLiteral("\\d+(?:[.,:]\\d+)*"));
    // A word needs two letters, so the "g" of "250 g" and the "N" and "º" of "N.º 23" do not
    // count.
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    static const std::set<QString> units{
        QStringLiteral("cup"),      QStringLiteral("usd"),      QStringLiteral("eur"),
        QStringLiteral("mlc"),      QStringLiteral("kg"),       QStringLiteral("lb"),
        QStringLiteral("ml"),       QStringLiteral("oz"),       QStringLiteral("unidad"),
        QStringLiteral("unidades"), QStringLiteral("artículo"), QStringLiteral("artículos"),
        QStringLiteral("día"),      QStringLiteral("días"),     QStringLiteral("uds")};
    QString rest = text;
    // Numbers give way to a space, so what stood on either side of one does not join into a single
    // word.
    rest.replace(number, QStringLiteral(" "));
    int words = 0;
    // "Total 1.250 CUP" leaves "Total" and "CUP"; the second is a known unit, so one word counts
    // and the text is an amount. "Café molido 250 g" leaves two words and is taken for a name.
    for (auto match = word.globalMatch(rest); match.hasNext();)
        if (!units.contains(match.next().captured().toLower()))
            ++words;
    return words <= 1;
}

namespace {

// What one pass at the largest text found: a line for each cut amount, and the window as it looked
// then.
struct LargestText {
    QStringList cut;
    QImage shot;
};

LargestText largestTextPass(QWidget* window, QWidget* within, bool wholeWindow) {
    const auto settle = [] {
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    const double before = textScale();
    const bool dark = themeIsDark();
    // The text factor depends on the width of the app's window, not of the page in it. A page 1000
    // wide is taken to have the side bar beside it, so its width and one more pixel are added; a
    // page 420 wide counts as it is.
    const int width = window->width() + (!wholeWindow && window->width() >= 760 ? SideNav::kWidth + 1 : 0);
    // "Muy grande" is the settings' largest step.
    setTextScale(1.3 * VeralloApp::widthFactor(width));
    // The theme is built again after the scale is set, so that its text styles take the new size.
    // The brightness found on entry is kept.
    applyTheme(buildTheme(dark ? Brightness::Dark : Brightness::Light, false));
    settle();

    QStringList cut;
    const auto note = [&cut](const QString& what, const QString& text, const QString& shown) {
        if (readsAsAmount(text))
            cut << QStringLiteral("%1 '%2' shown as '%3'").arg(what, text, shown);
    };
    // The kit cuts what it paints: a render paints every visible widget once.
    const ElisionWatcher previous = setElisionWatcher(
        [&note](const QString& text, const QString& shown) { note(QStringLiteral("cut"), text, shown); });
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(AppColors::background());
    window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The watcher refers to `note` and `cut`, which end with this function, so the previous one
    // must be back before it returns.
    setElisionWatcher(previous);

    QWidget* root = within ? within : window;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Hidden labels are not in the picture, and a wrapping label takes another line instead of
        // being cut.
        if (!label->isVisibleTo(window) || label->wordWrap() || label->text().isEmpty())
            continue;
        // The text of a rich label includes its markup, so measuring it would give a wrong width.
        // For AutoText the same question is asked that QLabel asks itself.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich)
            continue;
        const QFontMetricsF metrics(label->font());
        // The width left for the text once margin and indent are taken off. A label's indent is -1
        // unless set, which must not add room, hence the max. The half pixel keeps rounding from
        // being reported as a cut.
        const qreal room =
            label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent()) + 0.5;
        // A plain label breaks at each line feed, so a long first line is not excused by a short
        // second one.
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            if (metrics.horizontalAdvance(line) > room)
                note(QStringLiteral("label %1#%2")
                         .arg(QString::fromLatin1(label->metaObject()->className()), label->objectName()),
                     line,
                     QStringLiteral("%1 px of %2").arg(int(room)).arg(int(metrics.horizontalAdvance(line))));
    }
    // The scale goes back before the theme is built, for the same reason as above: the other way
    // round the theme would keep the large texts.
    setTextScale(before);
    applyTheme(buildTheme(dark ? Brightness::Dark : Brightness::Light, false));
    settle();
    return {cut, image};
}

} // namespace

QStringList amountsCutAtLargestText(QWidget* window, QWidget* within, bool wholeWindow) {
    return largestTextPass(window, within, wholeWindow).cut;
}

void expectNoAmountCut(QWidget* window, const QString& base, const QString& name, QWidget* within,
                       bool wholeWindow) {
    const LargestText pass = largestTextPass(window, within, wholeWindow);
    EXPECT_TRUE(pass.cut.isEmpty()) << name.toStdString() << " at the largest text:\n  "
                                    << pass.cut.join(QStringLiteral("\n  ")).toStdString();
    // Pictures only on request: the check needs none, and the gallery is long enough already.
    if (!qEnvironmentVariableIsEmpty("VERALLO_GALLERY_LARGEST"))
        EXPECT_TRUE(pass.shot.save(base + QStringLiteral("-largest.png"))) << base.toStdString();
}

QLabel* oneLineLabel(const QString& text, const TextStyle& style) {
    QLabel* label = plainLabel(text, style);
    // largestTextPass skips wrapping labels, so turning wrapping off also brings this label under
    // its width check.
    label->setWordWrap(false);
    return label;
}

// `step` must be at least 1, or the loops would not move on. A larger step is quicker on big shots
// but can miss details smaller than the gap: 3 looks at columns 0, 3, 6 and so on.
bool isOneColour(const QImage& image, int step) {
    // A null image has no pixel to compare with, so it is answered before the first one is read.
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

} // namespace verallo::test
