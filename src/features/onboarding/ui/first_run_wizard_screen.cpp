/*
 * Shows the state of the first-run wizard as one of four stacked pages and passes the user's
 * choices back to it. The pages are built once; after that the wizard's changed signal runs
 * refresh(), which rewrites labels, handlers, ticks and the page shown from the wizard's state.
 * Only the sample rows are rebuilt later, when the chosen kind differs. Creating, adding the first
 * product and skipping are asynchronous: present() waits for each, and apply() turns the outcome
 * into a message or a departure.
 */
#include "features/onboarding/ui/first_run_wizard_screen.h"

#include "app/messages/message_bar.h"
#include "app/router/router.h"
#include "app/router/way_back.h"
#include "app/theme/theme.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/form_page.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "features/onboarding/ui/choice_tile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 520;
constexpr VrIcon kReceiveIcon{0xE092};
constexpr VrIcon kSaleIcon{0xE01C};

// One sample product: a check box with the name over its price, unit and category; a click anywhere on
// the row ticks or unticks it.
class SampleRow : public QWidget {
public:
    SampleRow(QCheckBox* box, const QString& title, const QString& subtitle) : m_box(box) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 8, 4, 8);
        row->setSpacing(12);
        row->addWidget(box, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new TextBlock(title, withWeight(appTextTheme().bodyLarge, 500)));
        texts->addWidget(new TextBlock(subtitle, withSecondaryColor(appTextTheme().bodySmall)));
        row->addLayout(texts, 1);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The row stays enabled while products are being created, so the box's own state is asked.
        // A release outside the row does nothing. click() emits toggled() as a direct click does,
        // so both ways reach the wizard through one connection.
        if (event->button() == Qt::LeftButton && m_box->isEnabled() && rect().contains(event->pos()))
            m_box->click();
    }

private:
    QCheckBox* m_box;
};

// The large check mark of the practice page, in the success colour of the current theme.
class DoneMark : public QWidget {
public:
    DoneMark() { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::success(), 0.16));
        painter.drawEllipse(rect());
        // Text is drawn with the pen, which was switched off to leave the disc without an outline;
        // without this line the mark would not appear.
        painter.setPen(AppColors::success());
        painter.setFont(VrIcons::font(44));
        painter.drawText(rect(), Qt::AlignCenter, VrIcons::checkCircle.text());
    }
};

// `column` is an output: callers pass it null, then add their widgets to the layout it has been
// pointed at.
FormColumn* page(QVBoxLayout*& column, const QString& title, const QString& text) {
    return stepQuestionPage(title, text, kColumnWidth, column);
}

} // namespace

// The base is constructed before m_wizard, so the busy callback reaches the wizard through `this`
// when it is asked, and must not be called while the base is still being constructed.
FirstRunWizardScreen::FirstRunWizardScreen(ProviderContainer& container, Router* router, QWidget* parent)
    // The back key is refused while the products are being created.
    : StepPage(router, {.busy = [this] { return m_wizard->isBusy(); }}, parent),
      m_wizard(new FirstRunWizard(container, this)) {
    setObjectName(QStringLiteral("firstRunWizardScreen"));
    m_pages = new QStackedWidget;
    m_typesPage = buildTypes();
    m_samplesPage = buildSamples();
    m_firstProductPage = buildFirstProduct();
    m_practicePage = buildPractice();
    for (QWidget* each : {m_typesPage, m_samplesPage, m_firstProductPage, m_practicePage})
        m_pages->addWidget(each);
    setBody(m_pages);
    connect(m_wizard, &FirstRunWizard::changed, this, [this] { refresh(); });
    refresh();
}

QWidget* FirstRunWizardScreen::buildTypes() {
    QVBoxLayout* column = nullptr;
    FormColumn* form = page(column, QStringLiteral("¿Qué tipo de negocio tienes?"),
                            QStringLiteral("Te preparo unos productos de ejemplo para que empieces rápido."));
    const QList<BusinessType>& types = businessTypes();
    for (int i = 0; i < types.size(); ++i) {
        auto* tile = new ChoiceTile(VrIcon{types[i].icon}, QColor::fromRgb(types[i].color), types[i].label);
        tile->setObjectName(QStringLiteral("type%1").arg(i));
        tile->setChevron(true);
        // The position in businessTypes() is what ties a tile to its kind: it is the wizard's
        // argument, the index for typeTile() and the number in the object name. The third tile is
        // "type2" and calls choose(2).
        tile->setOnTap([this, i] { m_wizard->choose(i); });
        m_typeTiles << tile;
        column->addWidget(new FadeSlideIn(tile, i));
        column->addSpacing(10);
    }
    column->addStretch(1);
    return form;
}

QWidget* FirstRunWizardScreen::buildSamples() {
    QVBoxLayout* column = nullptr;
    FormColumn* form =
        page(column, QStringLiteral("Productos de ejemplo"),
             QStringLiteral("Quita los que no vendas. Los precios son orientativos: después los "
                            "cambias en Productos."));
    m_categories = new TextBlock(QString(), withWeight(appTextTheme().bodyMedium, 600));
    m_categories->setObjectName(QStringLiteral("categories"));
    column->addWidget(m_categories);
    column->addSpacing(12);
    // The rows get a layout of their own, so fillSamples() can replace them while the buttons
    // below keep their place.
    m_sampleList = new QVBoxLayout;
    m_sampleList->setSpacing(0);
    column->addLayout(m_sampleList);
    column->addSpacing(20);
    m_create = new KeyButton({.label = QString(), .expand = true});
    m_create->setObjectName(QStringLiteral("create"));
    m_create->setFixedHeight(52);
    column->addWidget(m_create);
    column->addSpacing(8);
    m_samplesBack =
        new KeyButton({.label = QStringLiteral("Volver"), .variant = KeyVariant::Quiet, .expand = true});
    m_samplesBack->setObjectName(QStringLiteral("back"));
    column->addWidget(m_samplesBack);
    column->addStretch(1);
    return form;
}

QWidget* FirstRunWizardScreen::buildFirstProduct() {
    QVBoxLayout* column = nullptr;
    FormColumn* form =
        page(column, QStringLiteral("Tus productos"),
             QStringLiteral("Para «Otro» no tengo ejemplos. Agrega tu primer producto con su nombre "
                            "y precio."));
    m_firstProduct = new KeyButton({.label = QStringLiteral("Agregar mi primer producto"),
                                    .onPressed =
                                        [this] {
                                            fireAndForget(pressFirstProduct(), lcApp(),
                                                          QStringLiteral("the first product step"));
                                        },
                                    .icon = VrIcons::add,
                                    .expand = true});
    m_firstProduct->setObjectName(QStringLiteral("firstProduct"));
    m_firstProduct->setFixedHeight(52);
    column->addWidget(m_firstProduct);
    column->addSpacing(8);
    m_firstProductBack =
        new KeyButton({.label = QStringLiteral("Volver"), .variant = KeyVariant::Quiet, .expand = true});
    m_firstProductBack->setObjectName(QStringLiteral("back"));
    column->addWidget(m_firstProductBack);
    column->addStretch(1);
    return form;
}

QWidget* FirstRunWizardScreen::buildPractice() {
    // Built without page(), since the mark goes above the title and the title is kept for
    // refresh() to write the product count into.
    auto* form = new FormColumn(nullptr, kColumnWidth);
    QVBoxLayout* column = form->column();
    column->addSpacing(24);
    column->addWidget(new DoneMark, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_practiceTitle = new TextBlock(QString(), stepTitleStyle(), 0, Qt::AlignHCenter);
    m_practiceTitle->setObjectName(QStringLiteral("practiceTitle"));
    column->addWidget(m_practiceTitle);
    column->addSpacing(8);
    column->addWidget(new TextBlock(
        QStringLiteral(
            "Ahora haz tu primera venta de práctica. Para vender, el producto tiene que tener existencias: "
            "primero anota cuánto tienes en «Recibir mercancía». Si la venta fue solo de práctica, puedes "
            "anularla después en Historial de ventas."),
        stepTextStyle(), 0, Qt::AlignHCenter));
    column->addSpacing(24);
    struct Choice {
        QString label;
        VrIcon icon;
        KeyVariant variant;
        QString route;
    };
    const Choice choices[] = {
        {QStringLiteral("Anotar cuánto tengo"), kReceiveIcon, KeyVariant::Primary,
         QStringLiteral("/inventario/recibir")},
        {QStringLiteral("Hacer mi venta de práctica"), kSaleIcon, KeyVariant::Secondary,
         QStringLiteral("/venta")},
        {QStringLiteral("Ir al inicio"), {}, KeyVariant::Quiet, QStringLiteral("/inicio")},
    };
    for (const Choice& choice : choices) {
        // Copied because the button's handler outlives `choices`, which ends with this function.
        const QString route = choice.route;
        auto* button = new KeyButton({.label = choice.label,
                                      .onPressed = [this, route] { leave(route); },
                                      .icon = choice.icon,
                                      .variant = choice.variant,
                                      .expand = true});
        button->setFixedHeight(52);
        // The order of `choices` fixes the indexes of practiceButton(): 0 receives goods, 1 sells,
        // 2 goes home.
        m_practice << button;
        column->addWidget(button);
        column->addSpacing(8);
    }
    column->addStretch(1);
    return form;
}

// Rebuilds the rows only when the chosen kind differs from the one they were made for. refresh()
// comes here each time it runs, so without the early return a mere tick could replace the row just
// clicked and lose its focus. Before a kind is chosen both values are empty and nothing is built.
void FirstRunWizardScreen::fillSamples() {
    const std::optional<int> type = m_wizard->chosenType();
    if (type == m_filledType)
        return;
    m_filledType = type;
    for (QCheckBox* box : m_boxes) {
        // Out of sight and out of the keys' way at once; deleted at the next turn.
        box->parentWidget()->hide();
        box->parentWidget()->deleteLater();
    }
    // Emptied before the return below, so that refresh() and sampleBoxes() never see a row
    // awaiting deletion.
    m_boxes.clear();
    if (!type)
        return;
    const QList<SampleProduct>& samples = businessTypes()[*type].samples;
    for (int i = 0; i < samples.size(); ++i) {
        const SampleProduct& product = samples[i];
        auto* box = new QCheckBox;
        box->setAccessibleName(product.name);
        // `i` is at once the position in the kind's samples, in m_boxes and in the wizard's
        // selection, so the three must keep the same order. The box starts unticked; refresh()
        // sets the tick afterwards.
        connect(box, &QCheckBox::toggled, this, [this, i] { m_wizard->toggleSample(i); });
        const QString subtitle = Money::cup(Decimal(product.price)) + QStringLiteral(" · ") + product.unit +
                                 QStringLiteral(" · ") + product.category;
        m_sampleList->addWidget(new SampleRow(box, product.name, subtitle));
        m_boxes << box;
    }
    // Asks for the Tab order to be set again, since new widgets join the end of the focus chain.
    // An empty list asks for nothing, which keeps m_boxes.last() valid in
    // putButtonsAfterSamples().
    m_buttonsAfterSamples = !m_boxes.isEmpty();
}

void FirstRunWizardScreen::putButtonsAfterSamples() {
    // Made after the buttons under the list, the rows still come before them for Tab, as they stand. The
    // order can only be set between controls that take the focus, so it waits until both buttons do.
    if (!m_buttonsAfterSamples || m_create->focusPolicy() == Qt::NoFocus ||
        m_samplesBack->focusPolicy() == Qt::NoFocus)
        return;
    m_buttonsAfterSamples = false;
    // The two calls form a chain, so their order counts: the creation button goes after the last
    // row, then the back button after the creation button.
    setTabOrder(m_boxes.last(), m_create);
    setTabOrder(m_create, m_samplesBack);
}

// Safe to repeat, as it reads the wizard afresh and writes to hidden pages as well as the one
// shown. While the wizard is busy, the skip, create and back buttons get empty handlers and the
// boxes are disabled, so none of them can start a second step.
void FirstRunWizardScreen::refresh() {
    const FirstRunWizard& wizard = *m_wizard;
    const bool busy = wizard.isBusy();
    const int page = wizard.page();
    // The wizard counts pages from 0 and the heading from 1, so page 1 is shown as step 2 of 3.
    showStepOf(page + 1, 3);
    skipButton()->setVisible(page < 2);
    skipButton()->setOnPressed(busy ? std::function<void()>() : [this] {
        fireAndForget(pressSkip(), lcApp(), QStringLiteral("skipping the step"));
    });

    // Must come before the loop over m_boxes, so that the ticks land on the rows of the kind now
    // chosen.
    fillSamples();
    const bool withSamples = wizard.chosenType() && !businessTypes()[*wizard.chosenType()].samples.isEmpty();
    m_categories->setText(QStringLiteral("Categorías: ") +
                          wizard.chosenCategories().join(QStringLiteral(", ")));
    for (int i = 0; i < m_boxes.size(); ++i) {
        // setChecked() emits toggled() when the value changes; unblocked, it would call
        // toggleSample() and alter the very selection being shown.
        const QSignalBlocker block(m_boxes[i]);
        m_boxes[i]->setChecked(wizard.selected().count(i) > 0);
        m_boxes[i]->setEnabled(!busy);
    }
    const int count = int(wizard.selected().size());
    m_create->setLabel(busy ? QStringLiteral("Creando productos…")
                            : QStringLiteral("Crear %1 productos").arg(count));
    // With nothing ticked there is nothing to create, so the button has no handler then either.
    m_create->setOnPressed(busy || count == 0 ? std::function<void()>() : [this] {
        fireAndForget(pressCreate(), lcApp(), QStringLiteral("creating the first product"));
    });
    const auto back = busy ? std::function<void()>() : [this] { m_wizard->back(); };
    m_samplesBack->setOnPressed(back);
    m_firstProductBack->setOnPressed(back);
    putButtonsAfterSamples();
    m_practiceTitle->setText(
        QStringLiteral("¡Listo! Tu negocio tiene %1 productos").arg(wizard.createdCount()));

    QWidget* shown = m_typesPage;
    // Page 1 has two forms: the sample list, or the first-product page when the chosen kind has no
    // samples.
    if (page == 1)
        shown = withSamples ? m_samplesPage : m_firstProductPage;
    else if (page == 2)
        shown = m_practicePage;
    m_pages->setCurrentWidget(shown);
    focusPage(shown);
}

KeyButton* FirstRunWizardScreen::backButton() const {
    return m_pages->currentWidget() == m_firstProductPage ? m_firstProductBack : m_samplesBack;
}

QCoro::Task<> FirstRunWizardScreen::pressCreate() {
    return present(m_wizard->createSamples());
}

QCoro::Task<> FirstRunWizardScreen::pressFirstProduct() {
    return present(m_wizard->addFirstProduct());
}

QCoro::Task<> FirstRunWizardScreen::pressSkip() {
    return present(m_wizard->skip());
}

// The screen may be deleted while the step runs, so the guard is kept in the coroutine's frame and
// no member is touched after the wait unless it still holds. An exception from the step skips
// apply() and reaches whoever awaits this task.
QCoro::Task<> FirstRunWizardScreen::present(QCoro::Task<WizardOutcome> step) {
    QPointer<FirstRunWizardScreen> self(this);
    const WizardOutcome outcome = co_await std::move(step);
    if (self)
        apply(outcome);
}

void FirstRunWizardScreen::apply(const WizardOutcome& outcome) {
    switch (outcome.kind) {
    case WizardOutcome::Kind::Ignored:
        break;
    case WizardOutcome::Kind::Practice:
        if (!outcome.message.isEmpty())
            showMessage(this, outcome.message);
        break;
    case WizardOutcome::Kind::Leave:
        leave(outcome.route);
        break;
    }
}

// An empty route means going back instead of to a named page. With a named route and no router,
// nothing happens.
void FirstRunWizardScreen::leave(const QString& route) {
    if (route.isEmpty()) {
        goBackFrom(this, router());
        return;
    }
    if (Router* router = this->router())
        router->go(route);
}

} // namespace verallo
