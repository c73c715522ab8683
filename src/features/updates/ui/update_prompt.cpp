/*
 * Offers an update and shows its download in two soft dialogs, one after the other. The prompt
 * coroutine waits for the offer's answer, then for the download dialog, and repeats both for a
 * mandatory offer. The download dialog owns a DownloadFlow that does the work; its change signal
 * leads to a refresh that sets texts, bar and buttons from the flow's current step. Button clicks
 * go back to the flow, so the dialog keeps no progress state of its own.
 */
#include "features/updates/ui/update_prompt.h"

#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/form_parts.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/config/env.h"
#include "core/logging/log.h"
#include "core/money/decimal.h"
#include "core/notifications/system_notifier.h"
#include "features/updates/data/download_flow.h"
#include "features/updates/data/update_channel.h"
#include "features/updates/data/update_records.h"
#include "features/updates/ui/update_service.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 380;
constexpr VrIcon kUpdateIcon{0xE034};

// Builds the offer card. Its buttons close the dialog with true for accepting or false for putting
// off, and promptUpdate() reads that value as the answer.
QWidget* buildOffer(SoftDialog& dialog, const AppUpdate& offer, AppDatabase* database) {
    const AppTextTheme theme = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    card->setObjectName(QStringLiteral("updateOffer"));
    auto* glyph = new QLabel(kUpdateIcon.text());
    setTextStyle(glyph, VrIcons::font(36), AppColors::accent());
    glyph->setAccessibleName(QStringLiteral("Actualización"));
    column->addWidget(glyph);
    const QString title = offer.mandatory ? QStringLiteral("Actualización necesaria")
                                          : QStringLiteral("Nueva versión disponible");
    QLabel* heading = plainLabel(title, theme.titleLarge);
    heading->setAccessibleName(title);
    column->addWidget(heading);

    auto* body = new QWidget;
    auto* texts = new QVBoxLayout(body);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(12);
    texts->addWidget(plainLabel(offerText(offer), withSecondaryColor(theme.bodyMedium)));
    if (!offer.notes.isEmpty())
        texts->addWidget(plainLabel(offer.notes, theme.bodyMedium));
    texts->addWidget(plainLabel(QStringLiteral("Tus datos no se pierden."), theme.bodyMedium));
    QWidget* scroll = verticalScroll(body);
    // Long notes scroll inside this height, so the buttons below stay in reach.
    scroll->setMaximumHeight(360);
    column->addWidget(scroll);
    column->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    // The click handlers hold a guarded pointer, so they do nothing to a dialog that is already
    // destroyed.
    QPointer<SoftDialog> guarded(&dialog);
    // A mandatory offer gets no button for putting it off, which leaves accepting as the only
    // answer on the card.
    if (!offer.mandatory) {
        auto* later = formTextButton(QStringLiteral("Más tarde"), "later");
        buttons->addWidget(later);
        const int build = offer.buildNumber;
        QObject::connect(later, &QPushButton::clicked, &dialog, [guarded, database, build] {
            // Without a database the choice is not stored and the dialog just closes. Storing runs
            // on its own, and the dialog does not wait for it.
            if (database)
                fireAndForget(snoozeUpdate(*database, build), lcApp(),
                              QStringLiteral("putting an update off"));
            if (guarded)
                guarded->pop(false);
        });
    }
    auto* accept = new QPushButton(QStringLiteral("Actualizar"));
    accept->setObjectName(QStringLiteral("update"));
    accept->setDefault(true);
    buttons->addWidget(accept);
    QObject::connect(accept, &QPushButton::clicked, &dialog, [guarded] {
        if (guarded)
            guarded->pop(true);
    });
    column->addLayout(buttons);
    return card;
}

} // namespace

QString offerText(const AppUpdate& offer) {
    QString text = QStringLiteral("Instalada: ") + Env::version() + QStringLiteral(" (build ") +
                   QString::number(Env::buildNumber()) + QStringLiteral(")\nDisponible: ") + offer.version +
                   QStringLiteral(" (build ") + QString::number(offer.buildNumber) + QLatin1Char(')');
    // The size is left out when the offer has none. A megabyte is 1048576 bytes here, so 5767168
    // bytes come out as 5.5.
    if (offer.size)
        text += QStringLiteral(" · ") +
                Decimal::fraction(Decimal(static_cast<long long>(*offer.size)), Decimal(1048576)).toFixed(1) +
                QStringLiteral(" MB");
    return text;
}

QCoro::Task<> promptUpdate(QWidget* contextArg, AppUpdate offer, AppDatabase* database,
                           QString supportFolder) {
    // The widget may be destroyed while a dialog is awaited, so it is held by a guarded pointer
    // and tested again after the offer and on each round.
    QPointer<QWidget> context(contextArg);
    // The build is marked and its system notification cancelled before the dialog opens, so this
    // happens whatever the user answers.
    markUpdateNotified(supportFolder, offer.buildNumber);
    SystemNotifier::instance().cancel(updateNotificationId(offer.buildNumber));
    while (context) {
        const QVariant answer = co_await showSoftDialog(
            context, [offer, database](SoftDialog& dialog) { return buildOffer(dialog, offer, database); },
            !offer.mandatory);
        // A dialog closed without a value gives an empty QVariant, which reads as false and counts
        // as a refusal.
        if (!context || !answer.toBool())
            co_return;
        co_await showSoftDialog(
            context,
            [offer, database](SoftDialog& dialog) -> QWidget* {
                return new DownloadDialog(dialog, offer, database);
            },
            false);
        // A mandatory offer stays until it is installed.
        if (!offer.mandatory)
            co_return;
    }
}

// Builds the whole card, connects the flow and then starts it. The flow is a child of this widget
// and is deleted with it.
DownloadDialog::DownloadDialog(SoftDialog& dialog, AppUpdate offer, AppDatabase* database)
    : m_dialog(dialog), m_flow(new DownloadFlow(std::move(offer), database, this)) {
    setObjectName(QStringLiteral("updateDownload"));
    const AppTextTheme theme = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kCardWidth, column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    m_title = plainLabel(QString(), theme.titleLarge);
    column->addWidget(m_title);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("downloadProgress"));
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(QStringLiteral("Progreso de la descarga"));
    m_bar->setMaximumHeight(6);
    column->addWidget(m_bar);
    m_message = plainLabel(QString(), withSecondaryColor(theme.bodyMedium));
    m_message->setObjectName(QStringLiteral("downloadMessage"));
    column->addWidget(m_message);
    column->addSpacing(8);

    m_browser = formTextButton(QStringLiteral("Descargar con el navegador"), "browser");
    m_permission = formTextButton(QStringLiteral("Dar permiso"), "permission");
    m_retry = formTextButton(QStringLiteral("Reintentar"), "retry");
    m_close = new QPushButton(QStringLiteral("Cerrar"));
    m_close->setObjectName(QStringLiteral("close"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    // All four buttons exist from the start, in this order; refresh() only shows or hides them.
    for (QPushButton* button : {m_browser, m_permission, m_retry, m_close})
        buttons->addWidget(button);
    column->addLayout(buttons);

    connect(m_browser, &QPushButton::clicked, this, [this] {
        fireAndForget(openDownloadInBrowser(m_flow->offer().downloadUrl), lcApp(),
                      QStringLiteral("opening the package in the browser"));
    });
    connect(m_permission, &QPushButton::clicked, this, [this] {
        fireAndForget(m_flow->openInstallSettings(), lcApp(), QStringLiteral("asking leave to install"));
    });
    connect(m_retry, &QPushButton::clicked, this,
            [this] { fireAndForget(m_flow->start(), lcApp(), QStringLiteral("retrying an update")); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_flow->close();
        m_dialog.pop();
    });
    connect(m_flow, &DownloadFlow::changed, this, [this] { refresh(); });
    // Leave to install is given in the system's settings: coming back from them tries again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_flow->step() == DownloadFlow::Step::Permission)
            fireAndForget(m_flow->start(), lcApp(), QStringLiteral("installing an update"));
    });
    // The first refresh fills the empty labels and sets the buttons before the flow runs; later
    // ones come from its signal, which is connected by now.
    refresh();
    fireAndForget(m_flow->start(), lcApp(), QStringLiteral("installing an update"));
}

DownloadDialog::~DownloadDialog() {
    // Covers a dialog that goes away without its close button. After a click on that button
    // close() is called a second time, so the flow has to accept repeated calls.
    m_flow->close();
}

// Only the permission step has a title of its own; a failed download keeps the general one, and
// its message tells the difference.
QString DownloadDialog::title() const {
    return m_flow->step() == DownloadFlow::Step::Permission ? QStringLiteral("Falta un permiso")
                                                            : QStringLiteral("Actualizando");
}

QList<QPushButton*> DownloadDialog::actions() const {
    QList<QPushButton*> shown;
    // isHidden() reads the button's own flag, whereas isVisible() would be false for every button
    // while the dialog itself is not on screen.
    for (QPushButton* button : {m_browser, m_permission, m_retry, m_close})
        if (!button->isHidden())
            shown << button;
    return shown;
}

// Derives everything shown from the flow's step, so it can run at any time and in any order of
// changes.
void DownloadDialog::refresh() {
    using Step = DownloadFlow::Step;
    const Step step = m_flow->step();
    m_title->setText(title());
    m_title->setAccessibleName(title());
    const bool busy = step == Step::Downloading || step == Step::Installing;
    m_bar->setVisible(busy);
    if (const std::optional<double> progress = m_flow->progress()) {
        // The bar counts in thousandths: a progress of 0.425 sets 425.
        m_bar->setRange(0, 1000);
        m_bar->setValue(static_cast<int>(*progress * 1000));
    } else {
        // An empty range makes the bar show a moving busy sign, for when the progress is not
        // known.
        m_bar->setRange(0, 0);
    }
    m_message->setText(m_flow->message());
    // The browser stays on offer as another way to get the package, except while the download
    // runs.
    m_browser->setVisible(step != Step::Downloading);
    m_permission->setVisible(step == Step::Permission);
    m_retry->setVisible(step == Step::Installing || step == Step::Failed);
    // A mandatory update can be closed only after a failure, and promptUpdate() then shows the
    // offer again.
    m_close->setVisible(!m_flow->offer().mandatory || step == Step::Failed);
}

} // namespace verallo
