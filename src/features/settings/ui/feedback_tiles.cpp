/*
 * Builds three widgets for the settings sections: a row that runs the cue check and prints its
 * report underneath, a prompt with three answers, and a switch bound to the analytics setting. The
 * first two start coroutines from their click handlers without awaiting them, so each coroutine
 * keeps a QPointer to its widget and tests it after suspending, because the widget may have been
 * deleted meanwhile. The switch works synchronously and reads the setting back after a click.
 */
#include "features/settings/ui/feedback_tiles.h"

#include "app/router/open_location.h"
#include "app/theme/theme.h"
#include "app/ui/flow_layout.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "core/analytics/analytics.h"
#include "core/async/fire_and_forget.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/account/cue_check.h"
#include "features/account/review_prompt.h"
#include "features/more/data/hub_icons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kHeart{0xE87D};

} // namespace

FeedbackTestTile::FeedbackTestTile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("feedbackTestTile"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_row = new SettingsRow(
        SettingsRowSpec{hub_icons::sound, QColor(0xFF1A73FF), QStringLiteral("Probar sonido y vibración"),
                        QStringLiteral("Suena y vibra cada tipo y muestra el estado real")},
        [this] { fireAndForget(run(), lcApp(), QStringLiteral("testing the cues")); });
    column->addWidget(m_row);
    m_report = new TextBlock(QString(), withSecondaryColor(appTextTheme().bodySmall));
    m_report->setObjectName(QStringLiteral("cueReport"));
    m_report->setContentsMargins(0, 0, 0, 0);
    // The margins sit on a box of their own, so hiding the box takes away the text and its bottom
    // gap of 12 together. run() reaches the box again as the report's parent widget.
    auto* reportBox = new QWidget;
    auto* reportLayout = new QVBoxLayout(reportBox);
    // Under the title, past the icon square.
    reportLayout->setContentsMargins(68, 0, 16, 12);
    reportLayout->addWidget(m_report);
    reportBox->hide();
    column->addWidget(reportBox);
}

QString FeedbackTestTile::report() const {
    return m_report->text();
}

// The row's busy state is also the guard against re-entry: a second call while the check runs
// returns at once and leaves the first to finish.
QCoro::Task<> FeedbackTestTile::run() {
    if (m_row->isBusy())
        co_return;
    QPointer<FeedbackTestTile> self(this);
    m_row->setBusy(true);
    const QString report = co_await runCueCheck();
    // The tile may have been deleted while the check ran; from here on no member may be touched
    // without this test.
    if (!self)
        co_return;
    m_row->setBusy(false);
    m_report->setText(report);
    m_report->parentWidget()->show();
}

FeedbackPrompt::FeedbackPrompt(ProviderContainer& container, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_container(container), m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("feedbackPrompt"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 8);
    row->setSpacing(12);
    row->addWidget(new TileIcon(kHeart, ThemeColor(QColor(0xFFFF2D55))), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(new TextBlock(QString::fromUtf8("¿Qué tal te va con Verallo?"),
                                    withWeight(appTextTheme().bodyLarge, 600)));
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(4, 0, buttons);
    // Each button carries its own pair of flags, captured by value because the clicks come after
    // the constructor has returned. "Más tarde" calls answer(true, false), "Ahora no" calls
    // answer(false, false), and "Contar mi opinión" differs from the latter only in opening the
    // form.
    const auto button = [&](const QString& label, const char* name, bool later, bool open) {
        auto* pushButton = new QPushButton(label);
        pushButton->setObjectName(QLatin1String(name));
        pushButton->setProperty("variant", QStringLiteral("text"));
        connect(pushButton, &QPushButton::clicked, this, [this, later, open] {
            fireAndForget(answer(later, open), lcDatabase(), QStringLiteral("answering the feedback prompt"));
        });
        flow->addWidget(pushButton);
        return pushButton;
    };
    m_tell = button(QString::fromUtf8("Contar mi opinión"), "tellOpinion", false, true);
    m_later = button(QString::fromUtf8("Más tarde"), "later", true, false);
    m_notNow = button(QStringLiteral("Ahora no"), "notNow", false, false);
    column->addWidget(buttons);
    row->addLayout(column, 1);
}

// What is needed after the wait is copied into the coroutine first: the address of the container
// and the callback itself. Both stay usable if the prompt is deleted while the answer is being
// stored.
QCoro::Task<> FeedbackPrompt::answer(bool later, bool open) {
    QPointer<FeedbackPrompt> self(this);
    ProviderContainer* container = &m_container;
    const std::function<void()> onDone = m_onDone;
    try {
        co_await answerFeedbackPrompt(container->read(databaseProvider), later);
    } catch (...) {
        // The prompt stays: the user can answer again.
        qCWarning(lcDatabase).noquote()
            << "the feedback prompt's answer was not stored:" << errorLogText(std::current_exception());
        co_return;
    }
    // Runs even when the prompt is already gone, since the answer is stored by now.
    if (onDone)
        onDone();
    // Tested after the callback, which may itself have led to the prompt's deletion. The form
    // opens only from a prompt that still exists.
    if (open && self)
        openLocation(*container, QStringLiteral("/mas/comentarios"));
}

AnalyticsSwitch::AnalyticsSwitch(QWidget* parent)
    : SwitchRow(
          SettingsRowSpec{
              hub_icons::pie, QColor(0xFFAF52DE), QStringLiteral("Compartir estadísticas anónimas"),
              QString::fromUtf8("Solo contamos que abres la app; no vemos tus ventas ni tus clientes.")},
          parent) {
    setObjectName(QStringLiteral("analyticsSwitch"));
    toggle()->setChecked(Analytics::instance().enabled());
    // `clicked` comes from the user and not from setChecked(), so putting the stored value back
    // into the switch cannot call this handler again.
    connect(toggle(), &QCheckBox::clicked, this, [this](bool on) {
        Analytics::instance().setEnabled(on);
        toggle()->setChecked(Analytics::instance().enabled());
    });
}

} // namespace verallo
