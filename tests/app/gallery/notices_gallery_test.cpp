/*
 * Takes pictures of the notices screen, the bell and the notice settings. Input reaches the
 * widgets in two ways: stored notices and preferences are written to the fixture's database before
 * the container is made, while the clock and the bell's unread count are provider overrides. The
 * ages of the notices are counted from the same fixed time that the clock override returns, so
 * they fall into the same groups on each run.
 */
#include "screen_gallery.h"

#include "gallery_support.h"

#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/time/local_micros.h"
#include "features/notices/data/notice_center.h"
#include "features/notices/ui/notice_bell.h"
#include "features/notices/ui/notice_settings_section.h"
#include "features/notices/ui/notices_screen.h"
#include "support/event_loop.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace verallo;
using namespace verallo::test;

namespace {

// Local time, since notices are stamped and grouped by local days. The base class gets the same
// instant in UTC.
const QDateTime kNow(QDate(2026, 12, 18), QTime(10, 0), Qt::LocalTime);

// Stamps the notice in microseconds, 60,000,000 to the minute: 95 minutes ago is 5,700,000,000
// less than `kNow`, or 08:25. The id joins that stamp, the type name and "0", so two notices of
// one type with the same age would share an id and a dedupe key.
AppNotice notice(NoticeType type, const char* title, const char* body, qint64 minutesAgo, bool read = false) {
    AppNotice made;
    made.type = type;
    made.title = QString::fromUtf8(title);
    made.body = QString::fromUtf8(body);
    made.atMicros = microsOfLocalTime(kNow) - minutesAgo * 60'000'000LL;
    made.id = QStringLiteral("%1-%2-0").arg(made.atMicros).arg(noticeTypeName(type));
    made.dedupeKey = made.id;
    made.read = read;
    return made;
}

// Ordered newest first and spread over several days: three from this morning, two from yesterday
// (13 hours ago is 21:00 and 30 hours ago is 04:00), then one from three days ago and one from
// six. Read and unread are mixed, so both looks appear.
QList<AppNotice> someOfEach() {
    return {
        notice(NoticeType::Order, "Nuevo pedido del catálogo",
               "Un cliente hizo un pedido. Confírmalo en Pedidos.", 0),
        notice(NoticeType::StockOut, "Producto agotado", "Aceite vegetal 1 L se agotó.", 12),
        notice(NoticeType::Sale, "Nueva venta de un vendedor", "Venta N.º 1024 por 2.340 CUP", 95, true),
        notice(NoticeType::Sync, "Datos sin enviar",
               "1 operación no logra llegar al servidor. Sigue guardada en el teléfono; revisa la conexión.",
               60 * 13, true),
        notice(NoticeType::Rate, "El dólar subió",
               "Ahora está a 431 CUP (antes 410 CUP, 5.1 % de cambio). Revisa tus precios.", 60 * 30),
        notice(NoticeType::Goal, "Meta del día lograda", "Ya vendiste lo de un día normal: 18.450 CUP.",
               60 * 24 * 3, true),
        notice(NoticeType::Invite, "Invitación aceptada", "Leo se unió a tu equipo.", 60 * 24 * 6, true)};
}

class NoticesGallery : public ScreenGallery {
protected:
    NoticesGallery() : ScreenGallery(kNow.toUTC()) {}

    std::unique_ptr<ProviderContainer> over(bool admin, const QList<AppNotice>& stored,
                                            std::vector<Override> more = {}) {
        // Waits for the write before the container exists, so the screen cannot start from older
        // data. An empty list is written too, which clears what an earlier shot in the same test
        // had stored.
        await(database->setValue(QStringLiteral("avisos:items:u-1"), AppNotice::encodeList(stored)));
        // Without this override the screen would measure ages from the real time and the groups
        // would drift.
        more.push_back(noticeClockProvider.overrideWithValue([] { return microsOfLocalTime(kNow); }));
        return containerOver(admin, std::move(more));
    }
};

TEST_F(NoticesGallery, TheNoticesScreen) {
    const struct {
        const char* name;
        QList<AppNotice> notices;
        QSize size;
    } shots[] = {
        {"notices-groups-wide", someOfEach(), {1100, 900}},
        {"notices-groups-narrow", someOfEach(), {420, 1100}},
        {"notices-empty", {}, {420, 800}},
    };
    for (const auto& shot : shots)
        shootPage(over(true, shot.notices), QString::fromLatin1(shot.name), shot.size,
                  [](ProviderContainer& container) { return new NoticesScreen(container); });
}

// The bell as a header holds it, with no, a few and very many unread notices.
TEST_F(NoticesGallery, TheBell) {
    // The count is overridden directly and the stored list stays empty, so 120 unread needs no 120
    // notices.
    for (const int unread : {0, 5, 120}) {
        shootPage(over(true, {}, {unreadNoticesProvider.overrideWithValue(unread)}),
                  QStringLiteral("bell-%1").arg(unread), {220, 72}, [](ProviderContainer& container) {
                      auto* header = new QWidget;
                      auto* row = new QHBoxLayout(header);
                      row->setContentsMargins(16, 12, 16, 12);
                      // The stretch of 1 gives the label the spare width and keeps the bell at the
                      // right edge.
                      row->addWidget(new QLabel(QStringLiteral("Inicio")), 1);
                      row->addWidget(new NoticeBell(container));
                      return header;
                  });
    }
}

TEST_F(NoticesGallery, TheSettings) {
    const struct {
        const char* name;
        bool admin;
        const char* prefs;
        QSize size;
    } shots[] = {
        {"notice-settings-admin-wide", true, R"({"en":{"order":false,"receivable":true}})", {1100, 1500}},
        {"notice-settings-seller-quiet", false, R"({"q":true,"f":1380,"t":390})", {420, 1100}},
    };
    for (const auto& shot : shots) {
        // Written before `over` builds the container. Both shots use the same key, so the second
        // replaces the preferences of the first.
        await(database->setValue(QStringLiteral("avisos:prefs:u-1"), QString::fromLatin1(shot.prefs)));
        shootPage(over(shot.admin, {}), QString::fromLatin1(shot.name), shot.size,
                  [](ProviderContainer& container) {
                      auto* page = new QWidget;
                      auto* column = new QVBoxLayout(page);
                      column->setContentsMargins(16, 16, 16, 16);
                      column->addWidget(new NoticeSettingsSection(container));
                      // Takes up the height left below the section, so its rows keep their natural
                      // size in a tall picture.
                      column->addStretch(1);
                      return page;
                  });
    }
}

} // namespace
