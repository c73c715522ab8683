#include "features/notices/ui/notices_screen.h"

#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/swipe_dismiss.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/notices/data/notice_center.h"
#include "features/notices/data/notice_texts.h"
#include "features/notices/ui/notice_card.h"
#include "features/notices/ui/notice_settings_section.h"
#include "features/notices/ui/open_notice_route.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kBell{0xE00F};
constexpr VrIcon kDelete{0xE08D};

QWidget* groupHeader(const QString& name) {
    auto* header =
        new TextBlock(name.toUpper(), withSecondaryColor(withWeight(appTextTheme().labelMedium, 600)));
    header->setObjectName(QStringLiteral("noticeGroup"));
    header->setContentsMargins(4, 8, 4, 0);
    return header;
}

// Waits for a change of the list written by the centre; a failed write has been logged by the centre's
// caller here.
void keepGoing(SharedFuture<void> written, const QString& what) {
    fireAndForget(written.task(), lcDatabase(), what);
}

} // namespace

NoticesScreen::NoticesScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Avisos"),
               .buttons = {{VrIcons::settings, QStringLiteral("Ajustes de avisos"),
                            QStringLiteral("noticeSettings"), [this] { openSettings(); }}},
               // "Marcar todas como leídas", in the bar before the gear.
               .actions = {textBarAction(QStringLiteral("Marcar todas como leídas"),
                                         QStringLiteral("markAllRead"))}},
              parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("noticesScreen"));
    m_markAll = static_cast<QPushButton*>(barAction(0));
    connect(m_markAll, &QPushButton::clicked, this, [this] {
        keepGoing(m_watch.container().notifier(noticeCenterProvider).markAllRead(),
                  QStringLiteral("marking every notice read"));
    });
    m_settings = barButton(0);

    QVBoxLayout* layout = scrollingColumn(kColumnWidth, QMargins(16, 8, 16, 16));
    m_holder = new QVBoxLayout;
    m_holder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_holder);
    layout->addStretch(1);
    refresh();
}

QList<NoticeCard*> NoticesScreen::cards() const {
    QList<NoticeCard*> shown;
    for (SwipeDismiss* row : m_rows)
        shown << static_cast<NoticeCard*>(row->child());
    return shown;
}

void NoticesScreen::refresh() {
    const auto center = m_watch.watch(noticeCenterProvider);
    const QList<AppNotice> visible = m_watch.watch(visibleNoticesProvider);
    m_markAll->setVisible(m_watch.watch(unreadNoticesProvider) > 0);
    const bool loading = !center.hasValue() && !center.hasError();
    if (m_shown != visible || m_shownLoading != loading)
        rebuild(visible, loading);
}

void NoticesScreen::rebuild(const QList<AppNotice>& notices, bool loading) {
    // The keys stay on the same place of the list when it is made again (after a removal by keyboard).
    int focusedRow = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->isAncestorOf(QApplication::focusWidget()))
            focusedRow = i;
    m_shown = notices;
    m_shownLoading = loading;
    if (m_list) {
        m_holder->removeWidget(m_list);
        m_list->hide();
        m_list->deleteLater();
    }
    m_rows.clear();
    m_headers.clear();
    m_empty = nullptr;
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("noticeList"));
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_holder->addWidget(m_list);
    if (notices.isEmpty()) {
        // Nothing at all while the list is still being read: the empty state would flash.
        if (!loading) {
            m_empty =
                new EmptyState(kBell, QStringLiteral("Todo en calma por aquí.\nCuando un producto se acabe, "
                                                     "llegue un pedido o haya algo por cobrar, te lo "
                                                     "cuento en este lugar."));
            column->addWidget(m_empty);
        }
        return;
    }
    const qint64 now = m_watch.read(noticeClockProvider)();
    for (const NoticeSection& section : noticeSections(notices, now)) {
        m_headers << noticeDayName(section.day).toUpper();
        column->addWidget(groupHeader(noticeDayName(section.day)));
        for (const AppNotice& notice : section.notices) {
            auto* card = new NoticeCard(notice, now, [this, notice] { open(notice); });
            auto* row = new SwipeDismiss(card, kDelete);
            row->setObjectName(notice.id);
            const QString id = notice.id;
            connect(row, &SwipeDismiss::dismissed, this, [this, id] {
                keepGoing(m_watch.container().notifier(noticeCenterProvider).dismiss(id),
                          QStringLiteral("removing a notice"));
            });
            column->addWidget(row);
            m_rows << row;
        }
    }
    if (focusedRow >= 0 && !m_rows.isEmpty())
        m_rows[std::min(focusedRow, int(m_rows.size()) - 1)]->child()->setFocus(Qt::OtherFocusReason);
}

void NoticesScreen::open(const AppNotice& notice) {
    ProviderContainer& container = m_watch.container();
    keepGoing(container.notifier(noticeCenterProvider).markRead(notice.id),
              QStringLiteral("marking a notice read"));
    openNoticeRoute(container, notice.target());
}

void NoticesScreen::openSettings() {
    ProviderContainer* container = &m_watch.container();
    SoftDialog* dialog = openSoftDialog(this, [container](SoftDialog& host) -> QWidget* {
        QPointer<SoftDialog> page(&host);
        auto* screen =
            new HubPage(*container, {.title = QStringLiteral("Ajustes de avisos"), .onBack = [page] {
                                         if (page)
                                             page->pop();
                                     }});
        screen->setObjectName(QStringLiteral("noticeSettingsPage"));
        screen->setAutoFillBackground(true);
        QVBoxLayout* column = screen->scrollingColumn(kColumnWidth, QMargins(16, 8, 16, 16));
        column->addWidget(new NoticeSettingsSection(*container));
        column->addStretch(1);
        return screen;
    });
    dialog->setPlacement(SoftDialog::Placement::Fill);
}

} // namespace verallo
