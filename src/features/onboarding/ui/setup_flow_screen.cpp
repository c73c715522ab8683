/*
 * Shows the setup questionnaire and forwards what the user does to a SetupFlow, which owns the
 * answers. The constructor builds all five pages and files their tiles in m_tiles by step and
 * answer key. Handlers change only the flow; its changed() signal runs refresh(), which writes the
 * state into buttons, tiles and switches and then selects the loader or the current page. The main
 * and skip buttons pass the flow's task to present(), and apply() turns the outcome into a message
 * or a navigation.
 */
#include "features/onboarding/ui/setup_flow_screen.h"

#include "app/messages/date_picker.h"
#include "app/messages/message_bar.h"
#include "app/router/router.h"
#include "app/shell/tab_fade.h"
#include "app/theme/theme.h"
#include "app/ui/form_page.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/logging/log.h"
#include "core/money/pay_method.h"
#include "core/time/clock.h"
#include "core/time/spanish_dates.h"
#include "features/onboarding/ui/choice_tile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The pages' content is at most this wide.
constexpr int kColumnWidth = 520;
// The narrowest column that takes the categories in two columns.
constexpr int kTwoColumnsFrom = 480;

constexpr QRgb kBlue = 0xFF1A73FF;
constexpr QRgb kGreen = 0xFF34C759;
constexpr QRgb kOrange = 0xFFFF9500;
constexpr QRgb kViolet = 0xFF5856D6;
constexpr QRgb kGrey = 0xFF8E8E93;
constexpr QRgb kPink = 0xFFFF2D55;

constexpr VrIcon kCatalogIcon{0xE086};
constexpr VrIcon kLaterIcon{0xE026};
constexpr VrIcon kAverageIcon{0xE03F};
constexpr VrIcon kLastPriceIcon{0xE074};
constexpr VrIcon kBirthdayIcon{0xE7E9};

TextStyle switchStyle() {
    return appTextTheme().bodyLarge;
}

// The profile page has a single tile, filed without a key, so whatever key is asked for on that
// page leads to it.
QString keyOf(SetupStep step, const QString& key) {
    return step == SetupStep::Profile ? QString() : key;
}

} // namespace

// The busy callback captures `this` and looks up m_flow when called. The StepPage base is built
// before m_flow is set, so the callback must not run during the base's construction.
SetupFlowScreen::SetupFlowScreen(ProviderContainer& container, Router* router, QWidget* parent)
    // The back key is refused while a page is being saved.
    : StepPage(router, {.progress = true, .busy = [this] { return m_flow->isBusy(); }}, parent),
      m_flow(new SetupFlow(container, this)) {
    setObjectName(QStringLiteral("setupFlowScreen"));

    // Two nested stacks: the outer one switches between the loader and the questionnaire, the
    // inner one between its pages.
    m_body = new QStackedWidget;
    m_loader = new QWidget;
    auto* loaderLayout = new QVBoxLayout(m_loader);
    loaderLayout->addStretch(1);
    loaderLayout->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignCenter);
    loaderLayout->addStretch(1);
    m_body->addWidget(m_loader);
    m_pages = new QStackedWidget;
    // Every page is built whatever the role, because the role is read again on each refresh and
    // can change the list of steps. Pages outside that list are simply not shown.
    for (SetupStep step : {SetupStep::Currencies, SetupStep::Catalog, SetupStep::Cost, SetupStep::Category,
                           SetupStep::Profile}) {
        QWidget* page = buildPage(step);
        m_pageOf[step] = page;
        m_pages->addWidget(page);
    }
    // A new page fades in under a clearing veil (the tiles carry effects of their own).
    m_fade = new TabFade(m_pages, 0);
    m_body->addWidget(m_fade);

    auto* bottom = new QWidget;
    m_bottom = new QVBoxLayout(bottom);
    // Has no action until refresh() gives it one.
    m_main = new KeyButton({.label = QStringLiteral("Continuar"), .expand = true});
    m_main->setObjectName(QStringLiteral("main"));
    m_main->setFixedHeight(52);
    m_bottom->addWidget(m_main);
    setBody(m_body, bottom);

    // Connected before open() starts: a QCoro task begins running when it is called, so changed()
    // may arrive at once, and refresh() needs the widgets above to exist.
    connect(m_flow, &SetupFlow::changed, this, [this] { refresh(); });
    // buildPage() only collects the category tiles; this call first places them in the grid, in
    // one column until resizeEvent() has a width to judge by.
    arrangeCategories(1);
    refresh();
    fireAndForget(m_flow->open(), lcApp(), QStringLiteral("opening the setup"));
}

// `column` is an output: it receives the layout of the new page, to which the caller adds the
// answers.
QWidget* SetupFlowScreen::question(const QString& title, const QString& explanation, QVBoxLayout*& column) {
    return stepQuestionPage(title, explanation, kColumnWidth, column);
}

QWidget* SetupFlowScreen::buildPage(SetupStep step) {
    QVBoxLayout* column = nullptr;
    QWidget* page = nullptr;
    // Captures by reference, so it sees the `column` that question() fills in later, and it is
    // used only while this function runs. Calling it before question() would meet a null pointer.
    const auto addTile = [&](const QString& key, ChoiceTile* tile, std::function<void()> tap) {
        tile->setObjectName(key);
        tile->setOnTap(std::move(tap));
        m_tiles[{step, key}] = tile;
        // Category tiles are not put in the column, because arrangeCategories() places them again
        // whenever the number of columns changes.
        if (step == SetupStep::Category) {
            m_categoryTiles << tile;
            return;
        }
        column->addWidget(tile);
        column->addSpacing(10);
    };
    switch (step) {
    case SetupStep::Currencies:
        page = question(QStringLiteral("¿Qué monedas aceptas al cobrar?"),
                        QStringLiteral("Puedes elegir varias. Después cambias esto en Monedas y pagos."),
                        column);
        for (const PayMethod& method : payMethods()) {
            // Copied into the handler, which outlives the loop variable.
            const QString code = method.code();
            addTile(code,
                    new ChoiceTile(VrIcon{method.icon()}, QColor::fromRgb(method.color()), method.label()),
                    [this, code] { m_flow->toggleMethod(code); });
        }
        break;
    case SetupStep::Catalog: {
        page = question(
            QStringLiteral("¿Mostrarás un catálogo en línea?"),
            QStringLiteral("Un enlace con tus productos para que tus clientes lo vean y te hagan pedidos."),
            column);
        struct Answer {
            const char* key;
            VrIcon icon;
            QRgb color;
            QString label;
            QString description;
        };
        // The keys are the answers handed to the flow, and savePage() compares with "si"
        // literally; changing that key here alone would make the catalogue answer count as no.
        const Answer answers[] = {
            {"si", kCatalogIcon, kBlue, QStringLiteral("Sí, quiero uno"),
             QStringLiteral("Al terminar te llevo a prepararlo.")},
            {"no", VrIcons::close, kGrey, QStringLiteral("No"), {}},
            {"luego", kLaterIcon, kOrange, QStringLiteral("Más tarde"), {}},
        };
        for (const Answer& answer : answers) {
            const QString key = QString::fromLatin1(answer.key);
            addTile(
                key,
                new ChoiceTile(answer.icon, QColor::fromRgb(answer.color), answer.label, answer.description),
                [this, key] { m_flow->setCatalogAnswer(key); });
        }
        break;
    }
    case SetupStep::Cost:
        page = question(QStringLiteral("¿Cómo calculas el costo de tus productos?"), QString(), column);
        // The example in the text is the weighted average: (10 × 1500 + 10 × 1600) / 20 = 31000 /
        // 20 = 1550. "average" is also the flow's starting value, so this tile is selected when no
        // other method has been read.
        addTile(QStringLiteral("average"),
                new ChoiceTile(
                    kAverageIcon, QColor::fromRgb(kGreen),
                    QStringLiteral("Promedio de tus compras (recomendado)"),
                    QStringLiteral("Mezcla lo que te queda con lo nuevo. Ejemplo: compras 10 a 1 500 y "
                                   "luego 10 a 1 600; tu costo es 1 550.")),
                [this] { m_flow->setCostMethod(QStringLiteral("average")); });
        // Takes only the newest price, 1600 in the same example, however many units remain from
        // the earlier purchase.
        addTile(QStringLiteral("last"),
                new ChoiceTile(
                    kLastPriceIcon, QColor::fromRgb(kViolet), QStringLiteral("Último precio pagado"),
                    QStringLiteral("Tu costo es lo que pagaste la última vez. Con el mismo ejemplo, tu "
                                   "costo es 1 600.")),
                [this] { m_flow->setCostMethod(QStringLiteral("last")); });
        break;
    case SetupStep::Category:
        page = question(QStringLiteral("¿De qué categoría es tu negocio?"),
                        QStringLiteral("Elige la que más se parezca."), column);
        // Eleven answers: two columns where the page is wide enough, so that all of them show at once.
        m_categoryGrid = new QGridLayout;
        m_categoryGrid->setSpacing(10);
        column->addLayout(m_categoryGrid);
        for (const BusinessCategory& category : businessCategories()) {
            const QString code = category.code;
            addTile(code,
                    new ChoiceTile(VrIcon{category.icon}, QColor::fromRgb(category.color), category.label),
                    [this, code] { m_flow->setCategory(code); });
        }
        break;
    case SetupStep::Profile: {
        page = question(
            QStringLiteral("¿Cuándo es tu cumpleaños?"),
            QStringLiteral("Es opcional. Lo usamos para saludarte ese día; no se comparte con nadie."),
            column);
        addTile(
            QString(), new ChoiceTile(kBirthdayIcon, QColor::fromRgb(kPink), QStringLiteral("Elegir fecha")),
            [this] { fireAndForget(chooseBirthday(), lcApp(), QStringLiteral("choosing the birthday")); });
        // addTile() used the key as the object name, and this tile has none, so the name is given
        // here.
        m_tiles[{step, QString()}]->setObjectName(QStringLiteral("birthday"));
        column->addSpacing(10);
        const auto addSwitch = [&](const QString& name, const QString& label, std::function<void(bool)> set) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(4, 6, 4, 6);
            line->addWidget(new TextBlock(label, switchStyle()), 1, Qt::AlignVCenter);
            auto* box = new QCheckBox;
            box->setObjectName(name);
            box->setProperty("switch", true);
            box->setAccessibleName(label);
            // `set` is moved into the connection, so it remains usable after buildPage() has
            // returned.
            connect(box, &QCheckBox::toggled, this, [set = std::move(set)](bool on) { set(on); });
            line->addWidget(box, 0, Qt::AlignVCenter);
            column->addWidget(row);
            return box;
        };
        m_email = addSwitch(QStringLiteral("notifyEmail"), QStringLiteral("Avisos por correo"),
                            [this](bool on) { m_flow->setNotifyEmail(on); });
        m_push = addSwitch(QStringLiteral("notifyPush"), QStringLiteral("Avisos en el teléfono"),
                           [this](bool on) { m_flow->setNotifyPush(on); });
        break;
    }
    }
    column->addStretch(1);
    return page;
}

bool SetupFlowScreen::showsLoader() const {
    return m_body->currentWidget() == m_loader;
}

// Returns null for a key that no tile of the step has, so callers have to test the result.
ChoiceTile* SetupFlowScreen::tile(SetupStep step, const QString& key) const {
    const auto it = m_tiles.find({step, keyOf(step, key)});
    return it == m_tiles.end() ? nullptr : it->second;
}

void SetupFlowScreen::refresh() {
    const SetupFlow& flow = *m_flow;
    const QList<SetupStep> steps = flow.steps();
    const int total = int(steps.size());
    // The index starts at 0 and the display at 1: index 0 shows as 1 of 5. If the list shrank to
    // one page at index 3, min(4, 1) shows 1 of 1.
    const int current = std::min(flow.stepIndex() + 1, total);
    showStepOf(current, total);

    const bool busy = flow.isBusy();
    // An empty function removes the action both during a save and before the first read has ended.
    skipButton()->setOnPressed(busy || !flow.isLoaded() ? std::function<void()>() : [this] {
        fireAndForget(pressSkip(), lcApp(), QStringLiteral("skipping the step"));
    });
    // Saving takes precedence over the last-step label, so the final page also reads "Guardando…"
    // while it is being stored.
    m_main->setLabel(busy ? QStringLiteral("Guardando…")
                          : (flow.isLastStep() ? QStringLiteral("Terminar") : QStringLiteral("Continuar")));
    m_main->setOnPressed(busy || !flow.isLoaded() ? std::function<void()>() : [this] {
        fireAndForget(pressMain(), lcApp(), QStringLiteral("the setup's main action"));
    });

    // Updates the tiles of all pages and not just the visible one, so a page is already correct
    // when it comes into view.
    for (const auto& [where, tile] : m_tiles) {
        const auto& [step, key] = where;
        bool selected = false;
        switch (step) {
        case SetupStep::Currencies:
            selected = flow.selectedMethods().contains(key);
            break;
        case SetupStep::Catalog:
            // An optional without a value equals no key, so no tile is selected until the question
            // is answered.
            selected = flow.catalogAnswer() == key;
            break;
        case SetupStep::Cost:
            selected = flow.costMethod() == key;
            break;
        case SetupStep::Category:
            selected = flow.category() == key;
            break;
        case SetupStep::Profile:
            // This tile is not one answer among several: it counts as selected once there is a
            // date, and its label then shows that date.
            selected = flow.birthday().has_value();
            tile->setLabel(flow.birthday() ? dayOfMonthText(*flow.birthday())
                                           : QStringLiteral("Elegir fecha"));
            break;
        }
        tile->setSelected(selected);
        // While a save runs the answers stay as they are.
        tile->setSurfaceEnabled(!busy);
    }
    // Without the blockers setChecked() could emit toggled, call the flow's setter and re-enter
    // this function through changed().
    const QSignalBlocker emailBlock(m_email), pushBlock(m_push);
    m_email->setChecked(flow.notifyEmail());
    m_push->setChecked(flow.notifyPush());
    m_email->setEnabled(!busy);
    m_push->setEnabled(!busy);

    // The loader stays until open() has ended, so default answers are not shown as if they were
    // the stored ones.
    m_body->setCurrentWidget(flow.isLoaded() ? static_cast<QWidget*>(m_fade) : m_loader);
    if (flow.isLoaded())
        showStep(flow.currentStep());
}

void SetupFlowScreen::showStep(SetupStep step) {
    // refresh() runs on every changed(), including each tap on a tile; without this test every tap
    // would run the page change again and move the focus.
    if (m_shown == step)
        return;
    m_shown = step;
    m_pages->setCurrentWidget(m_pageOf[step]);
    // The pages were added in enum order, so this number equals the page's index in m_pages.
    m_fade->setBranch(int(step));
    focusPage(m_pageOf[step]);
}

QCoro::Task<> SetupFlowScreen::pressMain() {
    return present(m_flow->confirm());
}

QCoro::Task<> SetupFlowScreen::pressSkip() {
    return present(m_flow->skip());
}

// Takes the task by value, so the coroutine owns it while waiting. If the screen is destroyed
// meanwhile, the outcome is dropped without a message or navigation.
QCoro::Task<> SetupFlowScreen::present(QCoro::Task<SetupOutcome> step) {
    QPointer<SetupFlowScreen> self(this);
    const SetupOutcome outcome = co_await std::move(step);
    if (self)
        apply(outcome);
}

void SetupFlowScreen::apply(const SetupOutcome& outcome) {
    switch (outcome.kind) {
    case SetupOutcome::Kind::Ignored:
    // Nothing to do for either: an ignored press changed nothing, and advancing has already
    // redrawn the page through changed().
    case SetupOutcome::Kind::Advanced:
        break;
    case SetupOutcome::Kind::Stayed:
        if (!outcome.message.isEmpty())
            showMessage(this, outcome.message);
        break;
    case SetupOutcome::Kind::Finished:
        if (Router* router = this->router()) {
            QPointer<Router> guarded(router);
            // Home comes first, so the next page is pushed on top of it and not on top of the
            // questionnaire. go() may remove this screen; what follows uses only the guarded
            // router and `outcome`, which lives in the frame of present().
            router->go(QStringLiteral("/inicio"));
            if (guarded && outcome.next)
                SharedFuture<std::optional<QVariant>>::start(guarded->push(*outcome.next));
        }
        break;
    }
}

QCoro::Task<> SetupFlowScreen::chooseBirthday() {
    if (m_flow->isBusy())
        co_return;
    QPointer<SetupFlowScreen> self(this);
    const QDate today = appClock().now().date();
    // The range goes back to 1 January a hundred years ago and ends today: in 2030 it starts in
    // 1930, and a future day cannot be chosen. Without a saved birthday the picker opens on today.
    const QDate first(today.year() - 100, 1, 1);
    const std::optional<QDate> picked =
        co_await pickDate(this, m_flow->birthday().value_or(today), first, today);
    // Cancelling gives no date and keeps the earlier one.
    if (self && picked)
        m_flow->setBirthday(*picked);
}

void SetupFlowScreen::resizeEvent(QResizeEvent* event) {
    StepPage::resizeEvent(event);
    // The bottom bar takes its side margins from the same column width as the pages, which keeps
    // the main button in line with them.
    const QMargins pad = formPaddingFor(width(), kColumnWidth);
    m_bottom->setContentsMargins(pad.left(), 12, pad.right(), 24);
    // The test is on the width left after the padding. With 20 pixels on each side, a screen of
    // 520 leaves 480 and gets two columns, while 519 leaves 479 and gets one.
    arrangeCategories(width() - pad.left() - pad.right() >= kTwoColumnsFrom ? 2 : 1);
}

void SetupFlowScreen::arrangeCategories(int columns) {
    // Resize events come in long series while a window is dragged; the grid is rebuilt only when
    // the number of columns really changes.
    if (columns == m_categoryColumns)
        return;
    m_categoryColumns = columns;
    // Taken out first so that no tile keeps its old cell. removeWidget() only detaches them from
    // the layout; the tiles themselves live on.
    for (ChoiceTile* tile : m_categoryTiles)
        m_categoryGrid->removeWidget(tile);
    // Fills row by row. In two columns tile 5 goes to row 2, column 1, and the eleventh (index 10)
    // to row 5, column 0; in one column the row is the index.
    for (int i = 0; i < m_categoryTiles.size(); ++i)
        m_categoryGrid->addWidget(m_categoryTiles[i], i / columns, i % columns);
    // Both columns are set each time: going back to one column must reset the second one's stretch
    // to 0, or it would still claim half of the width while empty.
    for (int c = 0; c < 2; ++c)
        m_categoryGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

} // namespace verallo
