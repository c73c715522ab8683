/*
 * Shows the editor where an administrator styles the shop's catalogue, beside or below a live
 * preview. CustomizeCatalogFlow holds the state: its `changed` signal builds the editor when first
 * needed and then runs refresh(), which pushes flow state into the sections, the buttons and the
 * preview. User actions run as coroutines that await the flow and turn its DesignOutcome into a
 * message. DesignBody places form and preview by hand, and shrinks the preview while the on-screen
 * keyboard is up. The editor widgets stay unset until buildEditor() has run, so m_body doubles as
 * the test for their existence.
 */
#include "features/catalog_design/ui/customize_catalog_screen.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/router/router.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/celebrations.h"
#include "app/ui/empty_state.h"
#include "app/ui/focus_stops.h"
#include "app/ui/key_button.h"
#include "app/ui/padded.h"
#include "app/ui/plain_label.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/screen_intro.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/catalog_design/data/customize_catalog_flow.h"
#include "features/catalog_design/ui/catalog_preview.h"
#include "features/catalog_design/ui/content_sections.h"
#include "features/catalog_design/ui/look_sections.h"
#include "features/catalog_design/ui/products_section.h"
#include "features/products/data/product_image_cache.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kLock{0xE057};
constexpr VrIcon kOffline{0xE02A};
constexpr VrIcon kBrush{0xE3AE};
constexpr VrIcon kWarning{0xE08F};
// Passed through motionDur() before use, which can turn it into 0; setKeyboardUp() then skips the
// animation.
constexpr int kCollapseMs = 280;
// The share of the height the preview takes above the form on a narrow window.
constexpr qreal kNarrowPreviewShare = 0.42;

// The values are indexes into the QStackedWidget, so pages must be inserted in this order and a
// new page needs its place in both.
enum Page { kLoading, kDenied, kError, kEditor };

// The save error over the soft warning colour.
class NoticeBox : public QWidget {
public:
    // Adding `text` to the layout makes it a child of this box. The screen keeps its own pointer
    // to the label and changes the words through it.
    explicit NoticeBox(QLabel* text) {
        setObjectName(QStringLiteral("saveErrorBanner"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto* glyph = new QLabel(kWarning.text());
        setTextStyle(glyph, VrIcons::font(20), AppColors::warning());
        // The glyph stays level with the first line when the text wraps, and the text takes the
        // remaining width.
        row->addWidget(glyph, 0, Qt::AlignTop);
        row->addWidget(text, 1);
    }

protected:
    // Painted by hand in the current colour at each repaint, as a rounded rectangle over the full
    // widget.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(box, QColor(AppColors::softWarning()));
    }
};

QScrollArea* scrollOf(QWidget* content) {
    QScrollArea* scroll = verticalScroll(content);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

} // namespace

// Puts form and preview in separate scroll areas that are direct children without a layout, so
// place() alone decides their geometry. The preview goes into a pane with its heading above and a
// stretch below, which keeps it at the top when the pane is taller.
DesignBody::DesignBody(QWidget* form, QWidget* preview, QWidget* parent)
    : QWidget(parent), m_preview(preview) {
    m_formScroll = scrollOf(form);
    m_formScroll->setParent(this);
    m_formScroll->setObjectName(QStringLiteral("formScroll"));
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(12, 12, 16, 16);
    column->setSpacing(8);
    m_heading = plainLabel(QStringLiteral("VISTA PREVIA"), withSecondaryColor(appTextTheme().labelMedium));
    QFont font = m_heading->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_heading->setFont(font);
    column->addWidget(m_heading);
    column->addWidget(preview);
    column->addStretch(1);
    m_previewScroll = scrollOf(pane);
    m_previewScroll->setParent(this);
    m_previewScroll->setObjectName(QStringLiteral("previewScroll"));
    m_collapse.setStartValue(0.0);
    m_collapse.setEndValue(1.0);
    // The animation runs from 0 to 1 in both directions, and m_keyboardUp decides how to read it.
    // At 0.25 the preview keeps 0.75 of its height while the keyboard rises, and has regained 0.25
    // while it goes away.
    connect(&m_collapse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_narrowShare = m_keyboardUp ? 1 - value.toReal() : value.toReal();
        place();
    });
}

// Repeated calls with the same state return early, so a keyboard that merely changes size doesn't
// restart the animation.
void DesignBody::setKeyboardUp(bool up) {
    if (up == m_keyboardUp)
        return;
    m_keyboardUp = up;
    m_collapse.stop();
    const int duration = motionDur(kCollapseMs);
    // Without motion no animated value arrives, so the final share is set and the geometry applied
    // directly.
    if (duration == 0) {
        m_narrowShare = up ? 0 : 1;
        place();
        return;
    }
    m_collapse.setDuration(duration);
    m_collapse.start();
}

// No layout reacts to a new size here, so each resize has to recompute both areas.
void DesignBody::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Wide windows give the preview a fixed column of kPreviewWidth on the right and the form the
// rest, whatever the keyboard does. Narrow ones stack the preview above the form.
void DesignBody::place() {
    const int w = width(), h = height();
    if (isWide()) {
        m_heading->show();
        m_formScroll->setGeometry(0, 0, w - kPreviewWidth, h);
        m_previewScroll->setGeometry(w - kPreviewWidth, 0, kPreviewWidth, h);
        m_previewScroll->show();
        return;
    }
    m_heading->hide();
    const int wanted = m_previewScroll->widget()->heightForWidth(w);
    // The preview takes the height it asks for, up to the 0.42 cap, times the animated share. With
    // h = 800 the cap is 336: a wanted height of 500 gives 336, one of 200 gives 200, and a value
    // of 0 or less falls back to 336. At a share of 0.5, 336 becomes 168 and the form gets 632.
    const int previewHeight =
        int(std::min<qreal>(wanted > 0 ? wanted : h * kNarrowPreviewShare, h * kNarrowPreviewShare) *
            m_narrowShare);
    // Once the height truncates to 0 the preview is hidden, and the form fills the window.
    m_previewScroll->setVisible(previewHeight > 0);
    m_previewScroll->setGeometry(0, 0, w, previewHeight);
    m_formScroll->setGeometry(0, previewHeight, w, h - previewHeight);
}

// Creates the flow and the four stack pages, with an empty widget standing in for the editor.
// barAction(0) is the "Guardar" action declared just above; the cast is unchecked, so that action
// must stay first and must stay a QPushButton.
CustomizeCatalogScreen::CustomizeCatalogScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Personalizar mi catálogo"),
               .actions = {textBarAction(QStringLiteral("Guardar"), QStringLiteral("barSave"))}},
              parent),
      m_flow(new CustomizeCatalogFlow(container, this)), m_pages(new QStackedWidget),
      m_barSave(static_cast<QPushButton*>(barAction(0))) {
    setObjectName(QStringLiteral("customizeCatalogScreen"));
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_pages->insertWidget(kLoading, loading);
    m_denied = new EmptyState(
        kLock, QStringLiteral("Solo el dueño o administrador puede cambiar cómo se ve el catálogo."));
    m_denied->setObjectName(QStringLiteral("designDenied"));
    m_pages->insertWidget(kDenied, m_denied);
    m_failure = new EmptyState(kOffline, QString());
    m_failure->setObjectName(QStringLiteral("designFailure"));
    m_pages->insertWidget(kError, m_failure);
    // Holds index kEditor until ensureEditor swaps in the real form.
    m_pages->insertWidget(kEditor, new QWidget);

    connect(m_barSave, &QPushButton::clicked, this,
            [this] { fireAndForget(save(), lcApp(), QStringLiteral("saving the catalogue's design")); });

    addBody(m_pages);

    // The lambda is copied into a connection that outlives this constructor, so it keeps a pointer
    // to the container, which must live as long as the screen.
    ProviderContainer* scope = &container;
    // The editor is made when the design first arrives, for an administrator only.
    const auto ensureEditor = [this, scope] {
        // m_body is set by buildEditor(), so later `changed` signals find it and never build a
        // second form.
        if (m_body || m_flow->content() != CustomizeCatalogFlow::Content::Editor)
            return;
        QWidget* editor = buildEditor(*scope);
        QWidget* placeholder = m_pages->widget(kEditor);
        // removeWidget() takes the page out of the stack without deleting it, hence the
        // deleteLater(). Removing it first also frees the index for the insert.
        m_pages->removeWidget(placeholder);
        placeholder->deleteLater();
        m_pages->insertWidget(kEditor, editor);
    };
    // The order matters: refresh() can only switch to the editor page once ensureEditor has made
    // it.
    connect(m_flow, &CustomizeCatalogFlow::changed, this, [this, ensureEditor] {
        ensureEditor();
        refresh();
    });
    // Kept apart from `changed`: refresh() never calls takeFields(), so the fields are taken over
    // only on this signal and once after building.
    connect(m_flow, &CustomizeCatalogFlow::fieldsSet, this, [this] { takeFields(); });
    if (auto* input = QGuiApplication::inputMethod())
        connect(input, &QInputMethod::keyboardRectangleChanged, this, [this, input] {
            // The keyboard counts as up when its rectangle has any height. Before the editor
            // exists there is nothing to shrink.
            if (m_body)
                m_body->setKeyboardUp(input->keyboardRectangle().height() > 0);
        });
    // Covers a flow that already has its content before the connections above were made; otherwise
    // the page would wait for the next `changed`.
    ensureEditor();
    refresh();
}

// Builds the form from top to bottom and returns the new DesignBody for the stack. The sections
// get a reference to the flow, so it must outlive them. The image cache is shared by the photo
// section and the preview.
QWidget* CustomizeCatalogScreen::buildEditor(ProviderContainer& container) {
    std::shared_ptr<ProductImageCache> images = container.read(productImageCacheProvider);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 12, 16, 28);
    column->setSpacing(16);

    auto* intro = new ScreenIntro(
        QStringLiteral("personalizar_catalogo"), kBrush, QStringLiteral("Dale tu estilo al catálogo"),
        QStringLiteral(
            "Elige colores, letra, horario y qué productos van primero. En la vista previa ves cómo "
            "queda. Los cambios tardan unos 15 segundos en verse en el enlace."),
        QStringLiteral("catalogo"));
    bindScreenIntro(intro, container);
    column->addWidget(intro);
    m_upload = new QProgressBar;
    m_upload->setObjectName(QStringLiteral("uploadBar"));
    // A range of 0 to 0 turns the bar into a busy indicator, as no percentage is reported.
    m_upload->setRange(0, 0);
    m_upload->setTextVisible(false);
    m_upload->setFixedHeight(3);
    m_upload->setAccessibleName(QStringLiteral("Subiendo la foto"));
    column->addWidget(m_upload);

    m_palette = new PaletteSection(*m_flow);
    column->addWidget(m_palette);
    m_look = new LookSection(*m_flow);
    column->addWidget(m_look);
    m_images = new ImagesSection(*m_flow, images, [this](bool cover) {
        fireAndForget(photo(cover), lcApp(), QStringLiteral("choosing a catalogue photo"));
    });
    column->addWidget(m_images);
    m_texts = new TextsSection(*m_flow);
    column->addWidget(m_texts);
    m_hours = new HoursSection(*m_flow);
    column->addWidget(m_hours);
    m_products = new ProductsSection(*m_flow);
    column->addWidget(m_products);
    m_message = new MessageSection(*m_flow);
    column->addWidget(m_message);

    m_bannerText = plainLabel(QString(), withColor(appTextTheme().bodyMedium, AppColors::label()));
    m_bannerText->setObjectName(QStringLiteral("saveErrorText"));
    m_bannerText->setWordWrap(true);
    m_banner = new NoticeBox(m_bannerText);
    column->addWidget(m_banner);
    m_save = new KeyButton(
        {.label = QStringLiteral("Guardar"),
         .onPressed =
             [this] { fireAndForget(save(), lcApp(), QStringLiteral("saving the catalogue's design")); },
         .expand = true});
    m_save->setObjectName(QStringLiteral("saveDesign"));
    column->addWidget(m_save);
    m_reset = new QPushButton(QStringLiteral("Restablecer al diseño original"));
    m_reset->setObjectName(QStringLiteral("resetDesign"));
    m_reset->setProperty("variant", QStringLiteral("text"));
    m_reset->setProperty("tone", QStringLiteral("danger"));
    m_reset->setMinimumHeight(48);
    connect(m_reset, &QPushButton::clicked, this,
            [this] { fireAndForget(reset(), lcApp(), QStringLiteral("resetting the catalogue's design")); });
    column->addWidget(m_reset);
    column->addStretch(1);

    m_preview = new CatalogPreview(images);
    m_body = new DesignBody(form, m_preview);
    // The preview's spec reads themeIsDark() inside refresh(), so a theme change has to run it
    // again.
    followTheme(this, [this] { refresh(); });
    // Must come after m_body is set, because takeFields() returns at once without it.
    takeFields();
    return m_body;
}

// Brings the whole screen in line with the flow and may run any number of times. The bar button is
// handled before the switch because it must also disappear on pages that return early; it shows
// only in the editor with unsaved changes.
void CustomizeCatalogScreen::refresh() {
    using Content = CustomizeCatalogFlow::Content;
    const Content content = m_flow->content();
    m_barSave->setVisible(content == Content::Editor && m_flow->dirty());
    m_barSave->setEnabled(!m_flow->isBusy());
    switch (content) {
    case Content::Checking:
    case Content::Loading:
        m_pages->setCurrentIndex(kLoading);
        return;
    case Content::Denied:
        m_pages->setCurrentIndex(kDenied);
        return;
    case Content::Error:
        m_failure->setMessage(m_flow->errorText());
        m_pages->setCurrentIndex(kError);
        return;
    case Content::Editor:
        break;
    }
    // With editor content but no form yet, the member pointers below aren't usable.
    if (!m_body)
        return;
    m_pages->setCurrentIndex(kEditor);
    m_upload->setVisible(m_flow->isUploading());
    m_palette->refresh();
    m_look->refresh();
    m_images->refresh();
    m_texts->refresh();
    m_hours->refresh();
    m_products->refresh();
    m_message->refresh();
    m_banner->setVisible(m_flow->saveError().has_value());
    m_bannerText->setText(m_flow->saveError().value_or(QString()));
    m_save->setLoading(m_flow->isBusy());
    // With nothing to save, or while the flow is busy, the button gets an empty handler, so a
    // press has no save to start.
    m_save->setOnPressed(m_flow->dirty() && !m_flow->isBusy() ? std::function<void()>([this] {
        fireAndForget(save(), lcApp(), QStringLiteral("saving the catalogue's design"));
    })
                                                              : std::function<void()>());
    m_reset->setEnabled(!m_flow->isBusy());
    // Rows made after the form (featured products, labels, categories) are visited where they are drawn.
    QList<QWidget*> areas{m_palette, m_look, m_images, m_texts, m_hours};
    // The product areas go between hours and message to match the order in the form. The chain is
    // rebuilt on each refresh because those rows can change.
    areas << m_products->tabAreas() << QList<QWidget*>{m_message, m_banner, m_save, m_reset};
    chainTabs(areas);

    CatalogPreviewSpec spec;
    spec.theme = m_flow->theme();
    spec.presets = m_flow->presets();
    spec.businessName = m_flow->businessName();
    spec.items = m_flow->previewItems();
    spec.resolvedAccent = m_flow->previewAccent();
    spec.systemDark = themeIsDark();
    spec.description = m_flow->descriptionText();
    // The preview gets at most the first three names: five give three, two give two, and an empty
    // list stays empty.
    spec.categories = m_flow->categoryNames().mid(0, 3);
    m_preview->setSpec(std::move(spec));
}

void CustomizeCatalogScreen::takeFields() {
    if (!m_body)
        return;
    m_palette->takeFields();
    m_texts->takeFields();
    m_message->takeFields();
}

// The screen can be destroyed while the coroutine waits, so `self` is checked after the co_await
// before anything of the screen is touched.
QCoro::Task<> CustomizeCatalogScreen::save() {
    QPointer<CustomizeCatalogScreen> self(this);
    // Old messages are cleared only when a save can go ahead; a busy flow or existing errors leave
    // them in place.
    if (!m_flow->isBusy() && m_flow->errors().isEmpty())
        clearMessages(this);
    const DesignOutcome outcome = co_await m_flow->save();
    if (!self)
        co_return;
    switch (outcome.kind) {
    // Nothing is shown for a save the flow ignored, so a second press stays silent.
    case DesignOutcome::Kind::Ignored:
        break;
    case DesignOutcome::Kind::Done:
        celebrate(self, CelebrationLevel::Small);
        showMessage(self, outcome.message);
        break;
    case DesignOutcome::Kind::Invalid:
    case DesignOutcome::Kind::Failed:
        showMessage(self, outcome.message);
        break;
    }
}

// Asks before resetting. The busy check comes first so the user isn't asked in vain, and the flow
// can still answer Ignored if that changed while the dialog was open.
QCoro::Task<> CustomizeCatalogScreen::reset() {
    QPointer<CustomizeCatalogScreen> self(this);
    if (m_flow->isBusy())
        co_return;
    const bool confirmed = co_await confirm(
        this,
        ConfirmSpec{QStringLiteral("Volver al diseño original"),
                    QStringLiteral("Tu catálogo vuelve a verse como antes de personalizarlo. Pierdes los "
                                   "colores, textos, horario y etiquetas que elegiste."),
                    QStringLiteral("Cancelar"), QStringLiteral("Restablecer"), true});
    if (!self || !confirmed)
        co_return;
    const DesignOutcome outcome = co_await m_flow->reset();
    if (!self || outcome.kind == DesignOutcome::Kind::Ignored)
        co_return;
    showMessage(self, outcome.message);
}

// An empty message means there is nothing to tell, and the coroutine ends quietly. The last
// argument of showMessage is true only for a Failed outcome.
QCoro::Task<> CustomizeCatalogScreen::photo(bool cover) {
    QPointer<CustomizeCatalogScreen> self(this);
    const DesignOutcome outcome = co_await m_flow->photo(this, cover);
    if (!self || outcome.message.isEmpty())
        co_return;
    showMessage(self, outcome.message, outcome.kind == DesignOutcome::Kind::Failed);
}

// Returns whether the page may be left, and asks only if the flow says leaving isn't free. The
// flow is marked as leaving only after a yes and while the screen still exists; the answer itself
// is a local, so it can be returned either way.
QCoro::Task<bool> CustomizeCatalogScreen::confirmLeave() {
    if (m_flow->leavesFreely())
        co_return true;
    QPointer<CustomizeCatalogScreen> self(this);
    const bool leave = co_await confirm(
        this, ConfirmSpec{QStringLiteral("¿Salir sin guardar?"),
                          QStringLiteral("Tienes cambios sin guardar. Si sales, se pierden."),
                          QStringLiteral("Cancelar"), QStringLiteral("Salir")});
    if (self && leave)
        m_flow->setLeaving();
    co_return leave;
}

void CustomizeCatalogScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_guarded)
        return;
    // If no router is found, m_guarded stays false and the next show tries again. Once set, the
    // guard isn't registered twice.
    Router* router = Router::showing(this);
    if (!router)
        return;
    m_guarded = true;
    QPointer<CustomizeCatalogScreen> self(this);
    // Both callbacks hold a QPointer because the router may call them after the screen is gone:
    // the first then reports nothing to guard, and the second allows leaving.
    router->setLeaveGuard(this, LeaveGuard{[self] { return self && !self->m_flow->leavesFreely(); },
                                           [self]() -> QCoro::Task<bool> {
                                               if (!self)
                                                   co_return true;
                                               co_return co_await self->confirmLeave();
                                           }});
}

void CustomizeCatalogScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (Router* router = Router::showing(this)) {
            // The router is passed as a parameter, not captured: parameters are copied into the
            // coroutine's frame, while captures live in the temporary lambda, which is gone after
            // this statement. Going through back() leaves Escape to the router, where the leave
            // guard is registered.
            fireAndForget(
                [](QPointer<Router> guarded) -> QCoro::Task<> {
                    if (guarded)
                        co_await guarded->back();
                }(router),
                lcApp(), QStringLiteral("leaving the catalogue's design"));
            return;
        }
    }
    // Other keys, and Escape when no router is found, get the default handling.
    QWidget::keyPressEvent(event);
}

QWidget* buildCustomizeCatalogScreen(ProviderContainer& container) {
    return new CustomizeCatalogScreen(container);
}

} // namespace verallo
