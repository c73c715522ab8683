/*
 * Builds the page where the user publishes and sets up the online catalogue, and keeps it in step
 * with a CatalogSettingsFlow that holds the state. The widgets are built once, on a stack of four
 * pages; on each changed() from the flow, refresh() picks the page and copies the state into the
 * form. Typed text goes the other way, from the fields into the flow, and is written back only
 * when the flow says its fields were loaded. Saving and unpublishing share one coroutine, and the
 * status card blends its own background between two gradients.
 */
#include "features/catalog/ui/catalog_screen.h"

#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/router/app_routes.h"
#include "app/router/open_location.h"
#include "app/router/router.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/padded.h"
#include "app/ui/plain_label.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/catalog/data/catalog_settings_flow.h"
#include "features/catalog/ui/catalog_row.h"
#include "features/catalog/ui/reviews_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 720;
constexpr int kSide = 16;
constexpr int kNoteMax = 200;
constexpr qreal kCardRadius = 20;
constexpr int kBlendMs = 280;

constexpr VrIcon kStore{0xE086};
constexpr VrIcon kOffline{57386};
constexpr VrIcon kShare{0xE07A};
constexpr VrIcon kCopy{0xE14D};
constexpr VrIcon kBrush{0xE3AE};
constexpr VrIcon kDelivery{0xE092};
constexpr VrIcon kProducts{0xE064};
constexpr VrIcon kPhoto{0xE3F4};

// Mixes each channel in a straight line: `t` 0 gives `from`, 1 gives `to`, and a channel going
// from 0.2 to 0.6 is 0.3 at `t` 0.25. Alpha is not carried over, so the result is opaque.
QColor blended(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

// The moderators' note on a soft warning box, in the label colour.
class ModerationBanner : public QWidget {
public:
    explicit ModerationBanner(QLabel* text) {
        setObjectName(QStringLiteral("moderationBanner"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 12, 14, 12);
        // The layout makes the label a child of the banner, which then owns it; the screen keeps a
        // pointer just to change its text.
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 14, 14);
        // The colour is looked up on each paint instead of being stored.
        painter.fillPath(box, QColor(AppColors::softWarning()));
    }
};

// A field with its caption above and its help below.
QWidget* fieldWithHelp(const QString& caption, QWidget* field, const QString& help, int helpLines) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    column->addWidget(new LabeledField(caption, field));
    // Without help text no label is added, which leaves the bottom of the column free for
    // something else, such as the note's counter.
    if (!help.isEmpty())
        column->addWidget(new TextBlock(help, withSecondaryColor(appTextTheme().bodySmall), helpLines));
    return box;
}

} // namespace

// Builds the card's widgets once; setPublished() later changes only their texts, their visibility
// and the blend. The two buttons just emit signals, and the owner of the card decides what sharing
// and copying do.
CatalogStatusCard::CatalogStatusCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("catalogStatus"));
    const AppTextTheme text = appTextTheme();
    const ThemeColor white = AppColors::onStatusGradient();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    m_title = new TextBlock(QString(), withColor(withWeight(text.titleLarge, 700), white));
    m_title->setObjectName(QStringLiteral("statusTitle"));
    m_text = new TextBlock(QString(), withColor(text.bodyMedium, white));
    m_link = new QLabel;
    m_link->setObjectName(QStringLiteral("publicLink"));
    // Plain text stops QLabel from guessing that the link is rich text, so it is shown exactly as
    // it is.
    m_link->setTextFormat(Qt::PlainText);
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_link->setWordWrap(true);
    setTextStyle(m_link, withColor(withWeight(text.bodyLarge, 700), white));
    column->addWidget(m_title);
    column->addWidget(m_text);
    column->addWidget(m_link);

    m_actions = new QWidget;
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(8);
    m_share = new KeyButton({.label = QStringLiteral("Compartir"),
                             .onPressed = [this] { emit shareRequested(); },
                             .icon = kShare,
                             .variant = KeyVariant::Secondary,
                             .expand = true});
    m_share->setObjectName(QStringLiteral("shareCatalog"));
    m_copy = new IconButton(kCopy, 22, QStringLiteral("Copiar enlace"));
    m_copy->setObjectName(QStringLiteral("copyLink"));
    m_copy->setColor(white);
    m_copy->setFixedSize(48, 48);
    connect(m_copy, &QToolButton::clicked, this, [this] { emit copyRequested(); });
    actions->addWidget(m_share, 1);
    actions->addWidget(m_copy);
    column->addWidget(m_actions);

    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    // The animation runs from 0 to 1 in both directions, and m_published tells how to read it. A
    // quarter of the way in value, 0.25, gives a blend of 0.25 when publishing and 0.75 when
    // unpublishing.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_blend = m_published ? value.toReal() : 1 - value.toReal();
        update();
    });
    // Comes last because it writes to the labels, the actions and the animation set up above.
    setPublished(false, {});
}

void CatalogStatusCard::setPublished(bool published, const QString& link) {
    if (published)
        m_title->setText(QStringLiteral("Tu catálogo está publicado"));
    else
        m_title->setText(QStringLiteral("Catálogo sin publicar"));
    m_text->setText(published
                        ? QStringLiteral("Cualquiera con el enlace ve tus productos con foto, precio y si "
                                         "están disponibles. Nunca ve costos ni cantidades.")
                        : QStringLiteral("Actívalo para obtener un enlace que puedes mandar a tus clientes "
                                         "por WhatsApp."));
    // The texts and the link are set before the early return below, so a changed link appears even
    // when the card stays published.
    m_link->setText(link);
    m_link->setVisible(published);
    m_actions->setVisible(published);
    // With the same state there is nothing to blend; without this return every refresh would
    // restart the animation.
    if (published == m_published && m_shown)
        return;
    const bool first = !m_shown;
    m_shown = true;
    m_published = published;
    m_animation.stop();
    // The first call, made by the constructor, takes its colours at once; later changes are
    // animated unless motionDur() gives 0.
    const int duration = first ? 0 : motionDur(kBlendMs);
    if (duration == 0) {
        // No animation will run to set the blend, so its final value is written here.
        m_blend = published ? 1 : 0;
        update();
        return;
    }
    // m_published already holds the new state at this point, which the valueChanged handler needs
    // to choose its direction.
    m_animation.setDuration(duration);
    m_animation.start();
}

void CatalogStatusCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const GradientColors off = AppColors::unpublishedGradient();
    const GradientColors on = AppColors::publishedGradient();
    // The gradient runs from the top left corner to the bottom right one and is rebuilt from the
    // current size on each paint.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, blended(off.from, on.from, m_blend));
    gradient.setColorAt(1, blended(off.to, on.to, m_blend));
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    painter.fillPath(card, gradient);
}

CatalogScreen::CatalogScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Catálogo")}, parent),
      m_flow(new CatalogSettingsFlow(container, this)), m_pages(new QStackedWidget) {
    // The order in which pages are added here is what refresh() relies on, as it selects them by
    // number: 0 loading, 1 failure, 2 blank, 3 the form. A page added in between would shift the
    // numbers there.
    setObjectName(QStringLiteral("catalogScreen"));
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_pages->addWidget(loading);
    m_failure = new EmptyState(kOffline, QString());
    m_failure->setObjectName(QStringLiteral("catalogFailure"));
    m_pages->addWidget(m_failure);
    m_pages->addWidget(new QWidget);
    m_pages->addWidget(buildForm(container));

    addBody(m_pages);

    // Filling the fields has a signal of its own. If it were done on every changed(), a refresh
    // could write over what the user is typing and move the cursor.
    connect(m_flow, &CatalogSettingsFlow::fieldsLoaded, this, [this] { fillFields(); });
    connect(m_flow, &CatalogSettingsFlow::changed, this, [this] { refresh(); });
    // The flow exists before the signals are connected, so it may already have loaded; this
    // catches up on a fieldsLoaded that nobody heard. The refresh() after it picks the first page
    // in either case.
    if (m_flow->isLoaded())
        fillFields();
    refresh();
}

// Creates the form and sets the member pointers that fillFields() and refresh() write through, so
// it must run before either of them. Texts that depend on the flow start empty or with a default
// and get their values in refresh().
QWidget* CatalogScreen::buildForm(ProviderContainer& container) {
    const AppTextTheme text = appTextTheme();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    // The groups keep their own inset; what stands between them is inset as much.
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(16);
    const QMargins inset(kSide, 0, kSide, 0);

    auto* intro =
        new ScreenIntro(QStringLiteral("catalogo"), kStore, QStringLiteral("Catálogo en línea"),
                        QStringLiteral("Tus productos con foto y precio en un enlace. Se lo mandas a tus "
                                       "clientes por WhatsApp y ellos te hacen el pedido."),
                        QStringLiteral("catalogo"));
    bindScreenIntro(intro, container);
    column->addWidget(padded(intro, inset));

    m_bannerText = plainLabel(QString(), withColor(text.bodyMedium, AppColors::label()));
    m_bannerText->setObjectName(QStringLiteral("moderationText"));
    m_banner = new ModerationBanner(m_bannerText);
    column->addWidget(padded(m_banner, inset));

    m_status = new CatalogStatusCard;
    connect(m_status, &CatalogStatusCard::shareRequested, this, [this] { share(); });
    connect(m_status, &CatalogStatusCard::copyRequested, this, [this] { copyLink(); });
    column->addWidget(padded(new FadeSlideIn(m_status, 0), inset));

    // The row actions run long after this method has returned, so each keeps a pointer to the
    // container, which must outlive the screen.
    ProviderContainer* scope = &container;
    m_design = new CatalogRow(kBrush, QStringLiteral("Personalizar mi catálogo"),
                              QStringLiteral("Colores, letra, horario, destacados y más"), [scope] {
                                  openLocation(*scope, QStringLiteral("/mas/catalogo/personalizar"));
                              });
    m_design->setObjectName(QStringLiteral("designRow"));
    m_delivery = new CatalogRow(kDelivery, QStringLiteral("Entrega y recogida"),
                                QStringLiteral("Domicilio, local y precio por zona"),
                                [scope] { openLocation(*scope, QStringLiteral("/mas/catalogo/entrega")); });
    m_delivery->setObjectName(QStringLiteral("deliveryRow"));
    column->addWidget(new FadeSlideIn(new GroupedSection({m_design, m_delivery}, true), 1));

    m_products = new CatalogRow(kProducts, QString(), QString(),
                                [scope] { scope->read(routerProvider)->go(QStringLiteral("/productos")); });
    m_products->setObjectName(QStringLiteral("productsRow"));
    // No action is given, so this row only informs: it has no chevron and takes no focus.
    m_photos = new CatalogRow(
        kPhoto, QString(),
        QStringLiteral("Con foto se venden mejor. Ábrelos en Mis productos y toca la imagen."));
    m_photos->setObjectName(QStringLiteral("photosRow"));
    column->addWidget(new FadeSlideIn(
        new GroupedSection({m_products, m_photos}, true, QStringLiteral("Qué ven tus clientes")), 1));

    m_slug = new QLineEdit;
    m_slug->setObjectName(QStringLiteral("slugField"));
    m_slug->setAccessibleName(QStringLiteral("Nombre del enlace"));
    auto* slugRow = new QWidget;
    auto* slugLine = new QHBoxLayout(slugRow);
    slugLine->setContentsMargins(0, 0, 0, 0);
    slugLine->setSpacing(6);
    // The start of the link is a separate label, so the field holds nothing but the part the user
    // may change.
    slugLine->addWidget(plainLabel(QStringLiteral("…/c/"), withSecondaryColor(text.bodyLarge)));
    slugLine->addWidget(m_slug, 1);
    m_phone = new QLineEdit;
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_phone->setAccessibleName(QStringLiteral("WhatsApp para pedidos (opcional)"));
    m_phone->setPlaceholderText(QStringLiteral("Ej.: ") + kPhoneExample);
    // This only suggests a keypad to on-screen keyboards; letters from a hardware keyboard still
    // get in.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_note = new QLineEdit;
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setAccessibleName(QStringLiteral("Mensaje para los clientes (opcional)"));
    m_note->setPlaceholderText(QStringLiteral("Ej.: Entregas en La Habana"));
    // The limit also cuts text set by code, so a longer note coming from the flow is shown
    // shortened.
    m_note->setMaxLength(kNoteMax);
    m_noteCount = plainLabel(QString(), withSecondaryColor(text.bodySmall));
    m_noteCount->setObjectName(QStringLiteral("noteCount"));
    m_noteCount->setAlignment(Qt::AlignRight);
    auto* noteBox =
        fieldWithHelp(QStringLiteral("Mensaje para los clientes (opcional)"), m_note, QString(), 0);
    // The counter joins the column made by fieldWithHelp(), in the place where the help would
    // stand.
    noteBox->layout()->addWidget(m_noteCount);
    // textEdited fires for the user's own changes and not for setText(), so filling the link and
    // phone fields does not send their text back to the flow.
    connect(m_slug, &QLineEdit::textEdited, this, [this](const QString& slug) { m_flow->setSlugText(slug); });
    connect(m_phone, &QLineEdit::textEdited, this,
            [this](const QString& phone) { m_flow->setPhoneText(phone); });
    // The note listens to textChanged instead, because the counter must also follow text set by
    // fillFields(). As a result the filled note is passed back to the flow too. The count is in
    // UTF-16 units, so most emoji count as two.
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString& note) {
        m_flow->setNoteText(note);
        m_noteCount->setText(QString::number(note.size()) + QLatin1Char('/') + QString::number(kNoteMax));
    });
    // An empty field that stays empty emits no textChanged, so the counter needs its first text
    // here.
    m_noteCount->setText(QStringLiteral("0/") + QString::number(kNoteMax));
    column->addWidget(new FadeSlideIn(
        new GroupedSection(
            {fieldWithHelp(
                 QStringLiteral("Nombre del enlace"), slugRow,
                 QStringLiteral("Solo minúsculas, números y guiones. Si lo cambias, el enlace anterior "
                                "deja de funcionar."),
                 3),
             fieldWithHelp(QStringLiteral("WhatsApp para pedidos (opcional)"), m_phone,
                           QStringLiteral("Aparece el botón «Pedir» en cada producto disponible."), 2),
             noteBox},
            true, QStringLiteral("Ajustes del enlace")),
        2));

    // One button both publishes and saves: save(true) leaves the catalogue enabled in either case,
    // and refresh() changes the label to match the state.
    m_save = new KeyButton(
        {.label = QStringLiteral("Publicar catálogo"),
         .onPressed = [this] { fireAndForget(save(true), lcApp(), QStringLiteral("saving the catalogue")); },
         .expand = true});
    m_save->setObjectName(QStringLiteral("saveCatalog"));
    column->addWidget(padded(m_save, inset));
    m_unpublish = new QPushButton(QStringLiteral("Dejar de publicar"));
    m_unpublish->setObjectName(QStringLiteral("unpublish"));
    m_unpublish->setProperty("variant", QStringLiteral("text"));
    m_unpublish->setProperty("tone", QStringLiteral("danger"));
    // Unpublishing is also a save, with the catalogue disabled, so it passes through the same
    // outcome handling.
    connect(m_unpublish, &QPushButton::clicked, this,
            [this] { fireAndForget(save(false), lcApp(), QStringLiteral("unpublishing the catalogue")); });
    column->addWidget(m_unpublish, 0, Qt::AlignHCenter);

    m_reviews = new ReviewsSection(container);
    column->addWidget(padded(m_reviews, inset));
    column->addStretch(1);
    return scrollingColumnOf(body, kColumnWidth);
}

// Replaces whatever the three fields hold with the flow's texts, so it belongs only where the flow
// has just loaded them.
void CatalogScreen::fillFields() {
    m_slug->setText(m_flow->slugText());
    m_phone->setText(m_flow->phoneText());
    m_note->setText(m_flow->noteText());
}

// Runs on every changed() and may be repeated freely. For any page other than the form it returns
// early, leaving the form's widgets with their earlier values until the form is shown again.
void CatalogScreen::refresh() {
    using Content = CatalogSettingsFlow::Content;
    switch (m_flow->content()) {
    case Content::Loading:
        m_pages->setCurrentIndex(0);
        return;
    case Content::Error:
        m_failure->setMessage(m_flow->errorText());
        m_pages->setCurrentIndex(1);
        return;
    case Content::Nothing:
        m_pages->setCurrentIndex(2);
        return;
    case Content::Form:
        m_pages->setCurrentIndex(3);
        break;
    }
    const std::optional<QString> moderation = m_flow->moderationText();
    // Hides the padded wrapper and not just the banner; otherwise the empty wrapper would stay in
    // the column with spacing on both sides of it.
    m_banner->parentWidget()->setVisible(moderation.has_value());
    m_bannerText->setText(moderation.value_or(QString()));
    const bool published = m_flow->published();
    m_status->setPublished(published, m_flow->publicLink());
    m_products->setTitle(m_flow->shownTitle());
    m_products->setSubtitle(m_flow->shownSubtitle());
    m_photos->setTitle(m_flow->photoTitle());
    // A colour is set in both cases, so once the form has been refreshed this row shows a bare
    // glyph and no longer its tile.
    m_photos->setGlyphColor(m_flow->lacksPhotos() ? AppColors::warning() : AppColors::success());
    const bool busy = m_flow->isBusy();
    m_save->setLabel(published ? QStringLiteral("Guardar cambios") : QStringLiteral("Publicar catálogo"));
    m_save->setLoading(busy);
    m_unpublish->setVisible(published);
    // While a save is running the other way to start one is disabled too, as both buttons lead to
    // save().
    m_unpublish->setEnabled(!busy);
}

QCoro::Task<> CatalogScreen::save(bool enabled) {
    // The user can leave the screen while the save is under way, which destroys it. The guard is
    // taken before the wait because `this` may no longer be valid after it, and the outcome is a
    // local value that can be read either way.
    QPointer<CatalogScreen> self(this);
    const CatalogSaveOutcome outcome = co_await m_flow->save(enabled);
    // An ignored save ends without a message.
    if (!self || outcome.kind == CatalogSaveOutcome::Kind::Ignored)
        co_return;
    showMessage(self, outcome.message);
}

void CatalogScreen::share() {
    // The text is asked for once, so the shared text and the WhatsApp link carry the same words.
    const QString text = m_flow->shareText();
    openTextShare(this, m_flow->container(),
                  TextShare{QStringLiteral("Compartir catálogo"), text, QStringLiteral("catalogo.txt"),
                            whatsAppLink(text), QStringLiteral("Abrir en WhatsApp")});
}

void CatalogScreen::copyLink() {
    m_flow->container().read(textShareTargetsProvider)->copy(m_flow->publicLink());
    showMessage(this, QStringLiteral("Enlace copiado"));
}

QWidget* buildCatalogScreen(ProviderContainer& container) {
    // The screen is created without a parent, so the caller has to give it one or delete it.
    return new CatalogScreen(container);
}

} // namespace verallo
