/*
 * Builds the catalogue editor's sections for pictures, texts, opening hours, the order message and
 * social links, each a view over one shared CustomizeCatalogFlow that holds the state. User input
 * goes into the flow through its setters or edit(). It comes back by two separate paths:
 * takeFields() copies the flow's texts into the input fields, while refresh() redraws errors,
 * labels, switches and thumbnails and leaves those fields alone. Constructors end by running
 * these, since both need the widgets to exist. The sections keep references to the flow, so it
 * must outlive them.
 */
#include "features/catalog_design/ui/content_sections.h"

#include "app/messages/time_picker.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/date_range_picker.h"
#include "app/ui/flow_layout.h"
#include "app/ui/form_parts.h"
#include "app/ui/icon_button.h"
#include "app/ui/plain_label.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/time/clock.h"
#include "features/catalog_design/data/customize_catalog_flow.h"
#include "features/catalog_design/ui/catalog_preview.h"
#include "features/catalog_design/ui/design_parts.h"
#include "features/products/data/product_image_cache.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The codes lie in Unicode's private use area, so they have a shape only in the icon font; in a
// text font they would show as missing characters.
constexpr VrIcon kImages{0xE3F4};
constexpr VrIcon kCoverPlaceholder{0xE3F7};
constexpr VrIcon kLogoPlaceholder{0xE853};
constexpr VrIcon kTexts{0xE262};
constexpr VrIcon kHours{0xE026};
constexpr VrIcon kMessage{0xE01F};
constexpr VrIcon kSocial{0xE80B};
constexpr VrIcon kClearDate{0xE14C};

// The button is returned without a parent; the layout it is added to gives it one, and with that
// an owner. `name` is read as Latin-1, so it must stay plain ASCII or Latin-1.
QPushButton* textButton(const QString& label, const char* name) {
    auto* button = new QPushButton(label);
    button->setObjectName(QLatin1String(name));
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

QLabel* counter() {
    auto* label = designNote();
    label->setAlignment(Qt::AlignRight);
    return label;
}

// 12 of 60 gives "12/60". Callers pass QString::size(), which counts UTF-16 units, so an emoji
// outside the basic plane counts as two.
QString countText(qsizetype count, int max) {
    return QString::number(count) + QLatin1Char('/') + QString::number(max);
}

// The box's layout takes over both the caption and `field`, so the caller places only the returned
// box and must not add `field` to another layout.
QWidget* titled(const QString& caption, QWidget* field) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(formFieldLabel(caption));
    column->addWidget(field);
    return box;
}

// QLineEdit::setText() moves the caret to the end and drops the undo history even for equal text,
// so an unchanged field is left alone.
void setLineText(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}

// The same guard for the multi-line field, where setPlainText() would send the caret back to the
// start and clear the undo history.
void setPlainText(QPlainTextEdit* field, const QString& text) {
    if (field->toPlainText() != text)
        field->setPlainText(text);
}

// A cover or logo thumbnail: the picture over a light tint of the accent, or the slot's placeholder icon.
class Thumbnail : public QWidget {
public:
    Thumbnail(bool cover, std::shared_ptr<ProductImageCache> images)
        : m_cover(cover), m_images(std::move(images)) {
        // The fixed size also settles which picture is asked for, because paintEvent() derives the
        // stored width from width().
        setFixedSize(cover ? QSize(96, 54) : QSize(54, 54));
        // The signal is not filtered by address: any finished picture repaints this thumbnail, and
        // paintEvent() then looks up its own. With `this` as context the connection ends when the
        // widget is destroyed.
        if (m_images)
            connect(m_images.get(), &ProductImageCache::finished, this, [this] { update(); });
    }
    // Repaints only on a real change, so refresh() can call this as often as it likes.
    void setAddress(const std::optional<QString>& address) {
        if (address != m_address) {
            m_address = address;
            update();
        }
    }

protected:
    // Paints in layers: the tint first, then either the picture clipped to the shape or an icon.
    // Loading starts here too: a paint that finds no picture requests it, shows the icon for now,
    // and is repeated when the cache reports that a picture has finished.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        if (m_cover)
            shape.addRoundedRect(QRectF(rect()), 12, 12);
        else
            shape.addEllipse(QRectF(rect()));
        QColor tint = AppColors::accent();
        tint.setAlphaF(0.10f);
        painter.fillPath(shape, tint);
        QImage picture;
        bool failed = false;
        if (m_address && m_images && isFetchableBrandImage(*m_address)) {
            // Twice the widget's width, 192 for the cover and 108 for the logo, so the picture
            // stays sharp on dense screens. image(), request() and state() must be given the same
            // width to speak of the same stored picture.
            const int stored = width() * 2;
            picture = m_images->image(*m_address, stored);
            if (picture.isNull()) {
                m_images->request(*m_address, stored);
                // Read after the request, so the icon follows the state the cache reports once it
                // has been asked.
                failed = m_images->state(*m_address, stored) == ProductImageCache::State::Failed;
            }
        } else if (m_address) {
            // An address that may not be fetched is never requested and counts as failed, just
            // like one that did not load.
            failed = true;
        }
        if (!picture.isNull()) {
            painter.setClipPath(shape);
            // The larger ratio fills the whole shape and lets the surplus fall outside the clip. A
            // 192 x 192 picture in the 96 x 54 cover has ratios 0.5 and 0.28; 0.5 gives 96 x 96,
            // placed at y = (54 - 96) / 2 = -21, which cuts 21 px off the top and the bottom. The
            // smaller ratio would leave bare bands at the sides.
            const qreal scale =
                std::max(qreal(width()) / picture.width(), qreal(height()) / picture.height());
            const QSizeF drawn(picture.width() * scale, picture.height() * scale);
            painter.drawImage(
                QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn),
                picture);
            return;
        }
        // No address: the slot's own placeholder; one that does not load: the cover's.
        const VrIcon glyph = m_cover || failed ? kCoverPlaceholder : kLogoPlaceholder;
        // The icon font must be set before drawing, as the glyph's code means nothing in the
        // widget's normal font.
        painter.setFont(VrIcons::font(24));
        painter.setPen(AppColors::accent());
        painter.drawText(rect(), Qt::AlignCenter, glyph.text());
    }

private:
    bool m_cover;
    std::shared_ptr<ProductImageCache> m_images;
    std::optional<QString> m_address;
};

} // namespace

// Builds one row of thumbnail, name and button. The slot never changes the design itself: a click
// only calls `onPick`, which must hold a function, since calling an empty std::function throws.
ImageSlot::ImageSlot(bool cover, std::shared_ptr<ProductImageCache> images, std::function<void()> onPick,
                     QWidget* parent)
    : QWidget(parent), m_cover(cover) {
    setObjectName(cover ? QStringLiteral("coverSlot") : QStringLiteral("logoSlot"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    m_thumbnail = new Thumbnail(cover, std::move(images));
    row->addWidget(m_thumbnail);
    row->addWidget(
        plainLabel(cover ? QStringLiteral("Portada") : QStringLiteral("Logo"), appTextTheme().bodyLarge), 1);
    m_button = textButton(QStringLiteral("Elegir foto"), "pickPhoto");
    connect(m_button, &QPushButton::clicked, this, [onPick = std::move(onPick)] { onPick(); });
    row->addWidget(m_button);
}

void ImageSlot::refresh(const std::optional<QString>& address, bool uploading) {
    // The cast holds because the constructor puts nothing but a Thumbnail into m_thumbnail; keep
    // the two in step.
    static_cast<Thumbnail*>(m_thumbnail)->setAddress(address);
    m_button->setText(address ? QStringLiteral("Cambiar") : QStringLiteral("Elegir foto"));
    // Both slots' buttons show the same words, so the accessible name adds which picture is meant,
    // as in "Logo: Cambiar". It is built from the button's text and therefore has to follow
    // setText().
    m_button->setAccessibleName((m_cover ? QStringLiteral("Portada: ") : QStringLiteral("Logo: ")) +
                                m_button->text());
    m_button->setEnabled(!uploading);
}

ImagesSection::ImagesSection(CustomizeCatalogFlow& flow, std::shared_ptr<ProductImageCache> images,
                             std::function<void(bool)> onPhoto, QWidget* parent)
    : QWidget(parent), m_flow(flow) {
    auto* section =
        new DesignSection(QStringLiteral("Portada y logo"), kImages,
                          QStringLiteral("Fotos de hasta 1 MB. Si no pones logo, se usa el de tu marca."));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(section);
    // `images` is copied into both slots, which share one cache; moving it into the first would
    // leave the second with none. The flag given to `onPhoto` is true for the cover and false for
    // the logo.
    m_cover = new ImageSlot(true, images, [onPhoto] { onPhoto(true); });
    m_logo = new ImageSlot(false, images, [onPhoto] { onPhoto(false); });
    section->body()->addWidget(m_cover);
    section->body()->addWidget(m_logo);
    refresh();
}

// The one uploading flag goes to both slots, so while either picture uploads neither button can
// start another pick.
void ImagesSection::refresh() {
    m_cover->refresh(m_flow.theme().cover, m_flow.isUploading());
    m_logo->refresh(m_flow.theme().logo, m_flow.isUploading());
}

TextsSection::TextsSection(CustomizeCatalogFlow& flow, QWidget* parent) : QWidget(parent), m_flow(flow) {
    auto* section = new DesignSection(QStringLiteral("Eslogan y anuncio"), kTexts);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(section);
    QVBoxLayout* body = section->body();

    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setAccessibleName(QStringLiteral("Descripción breve de tu negocio"));
    m_description->setPlaceholderText(QStringLiteral("Ej.: Dulces caseros hechos con cariño en el Vedado"));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(72);
    limitPlainText(m_description, kMaxDescription);
    m_descriptionCount = counter();
    // The counter has to exist before this slot can run. The comparison stops an echo: when
    // takeFields() puts in the flow's own text, both sides are equal and nothing is written back.
    // The tagline and the announcement below work the same way.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        m_descriptionCount->setText(countText(m_description->toPlainText().size(), kMaxDescription));
        if (m_description->toPlainText() != m_flow.descriptionText())
            m_flow.setDescriptionText(m_description->toPlainText());
    });
    body->addWidget(titled(QStringLiteral("Descripción breve de tu negocio"), m_description));
    body->addWidget(m_descriptionCount);

    m_tagline = formLineField("taglineField", QStringLiteral("Eslogan"), {}, kMaxTagline);
    m_tagline->setPlaceholderText(QStringLiteral("Ej.: Lo fresco del barrio"));
    m_taglineCount = counter();
    m_taglineError = designErrorLine();
    connect(m_tagline, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_taglineCount->setText(countText(text.size(), kMaxTagline));
        if (text != m_flow.taglineText())
            m_flow.setTaglineText(text);
    });
    body->addWidget(titled(QStringLiteral("Eslogan"), m_tagline));
    body->addWidget(m_taglineCount);
    body->addWidget(m_taglineError);

    m_announcement = formLineField("announcementField", QStringLiteral("Anuncio en la barra de arriba"), {},
                                   kMaxAnnouncement);
    m_announcement->setPlaceholderText(QStringLiteral("Ej.: Hoy envío gratis"));
    m_announcementCount = counter();
    m_announcementError = designErrorLine();
    connect(m_announcement, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_announcementCount->setText(countText(text.size(), kMaxAnnouncement));
        if (text != m_flow.announcementText())
            m_flow.setAnnouncementText(text);
    });
    body->addWidget(titled(QStringLiteral("Anuncio en la barra de arriba"), m_announcement));
    body->addWidget(m_announcementCount);

    auto* endRow = new QHBoxLayout;
    m_endText = designNote();
    m_endText->setObjectName(QStringLiteral("endDateText"));
    endRow->addWidget(m_endText, 1);
    m_setDate = textButton(QStringLiteral("Poner fecha"), "setEndDate");
    connect(m_setDate, &QPushButton::clicked, this, [this] {
        fireAndForget(pickDate(), lcApp(), QStringLiteral("picking the announcement's last day"));
    });
    endRow->addWidget(m_setDate);
    m_clearDate = new IconButton(kClearDate, 20, QStringLiteral("Quitar fecha"));
    m_clearDate->setObjectName(QStringLiteral("clearEndDate"));
    // Only the flow changes here; the date text and this button's visibility follow when refresh()
    // next runs.
    connect(m_clearDate, &QToolButton::clicked, this,
            [this] { m_flow.edit([](CatalogTheme& t) { t.announcementEndsOn.reset(); }); });
    endRow->addWidget(m_clearDate);
    body->addLayout(endRow);
    body->addWidget(m_announcementError);
    takeFields();
    refresh();
}

// Lets the user choose the last day of the announcement. The coroutine is suspended while the
// picker is open and the section may be destroyed meanwhile, so a QPointer watches it.
QCoro::Task<> TextsSection::pickDate() {
    QPointer<TextsSection> self(this);
    // The picker always starts on today, whatever day is set.
    const QDate today = appClock().now().toLocalTime().date();
    // The qualified name is needed: inside the class a bare pickDate would find this member
    // function and not the picker.
    const std::optional<QDate> picked = co_await verallo::pickDate(
        this, DatePickSpec{.firstDate = today,
                           .lastDate = today.addDays(365),
                           .initial = today,
                           .helpText = QStringLiteral("El anuncio se oculta después de este día")});
    // `self` has to be tested before m_flow, a member of the section, is touched. A picker closed
    // without a choice leaves the date as it was.
    if (!self || !picked)
        co_return;
    // Stored as yyyy-MM-dd, the form refresh() relies on when it splits the text at its hyphens.
    const QString day = picked->toString(QStringLiteral("yyyy-MM-dd"));
    m_flow.edit([&day](CatalogTheme& t) { t.announcementEndsOn = day; });
}

// The counters are set by hand because an unchanged field sends no textChanged. With an empty
// tagline, for example, the new field is already empty, no signal comes, and the counter would
// stay blank where it should read 0.
void TextsSection::takeFields() {
    setPlainText(m_description, m_flow.descriptionText());
    setLineText(m_tagline, m_flow.taglineText());
    setLineText(m_announcement, m_flow.announcementText());
    m_descriptionCount->setText(countText(m_description->toPlainText().size(), kMaxDescription));
    m_taglineCount->setText(countText(m_tagline->text().size(), kMaxTagline));
    m_announcementCount->setText(countText(m_announcement->text().size(), kMaxAnnouncement));
}

void TextsSection::refresh() {
    const ThemeErrors errors = m_flow.errors();
    setDesignError(m_taglineError, themeErrorOf(errors, QStringLiteral("tagline")));
    setDesignError(m_announcementError, themeErrorOf(errors, QStringLiteral("announcement")));
    const std::optional<QString>& ends = m_flow.theme().announcementEndsOn;
    if (ends) {
        // Turns the stored year-month-day into day/month/year by reversing the three parts,
        // without parsing it as a date.
        QStringList parts = ends->split(QLatin1Char('-'));
        std::reverse(parts.begin(), parts.end());
        m_endText->setText(QStringLiteral("Se oculta después del ") + parts.join(QLatin1Char('/')));
    } else {
        m_endText->setText(QStringLiteral("Sin fecha de fin"));
    }
    m_clearDate->setVisible(ends.has_value());
}

HoursSection::HoursSection(CustomizeCatalogFlow& flow, QWidget* parent) : QWidget(parent), m_flow(flow) {
    auto* section = new DesignSection(QStringLiteral("Horario"), kHours);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(section);
    QVBoxLayout* body = section->body();
    m_show = new QCheckBox(QStringLiteral("Mostrar mi horario"));
    m_show->setObjectName(QStringLiteral("showHours"));
    m_show->setProperty("switch", true);
    m_show->setAccessibleName(QStringLiteral("Mostrar mi horario"));
    // Uses clicked, which setChecked() does not emit, so refresh() can set the switch without
    // causing an edit. Switching off discards the whole week; switching on again starts with 09:00
    // to 18:00 on all seven days, not with the earlier times.
    connect(m_show, &QCheckBox::clicked, this, [this](bool on) {
        m_flow.edit([on](CatalogTheme& t) {
            if (!on) {
                t.hours.reset();
                return;
            }
            WeekHours week;
            week.fill(DayHours{QStringLiteral("09:00"), QStringLiteral("18:00")});
            t.hours = week;
        });
    });
    body->addWidget(m_show);
    body->addWidget(designNote(QStringLiteral("Tus clientes ven «Abierto ahora» o «Cerrado ahora».")));

    m_rows = new QWidget;
    auto* rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(2);
    const AppTextTheme text = appTextTheme();
    // One index picks from m_days, dayKeys(), dayNames() and the week's hours, so all four must
    // keep the same order of days.
    for (int index = 0; index < 7; ++index) {
        Day& day = m_days[size_t(index)];
        day.row = new QWidget;
        day.row->setObjectName(QStringLiteral("day:") + QLatin1String(dayKeys()[size_t(index)]));
        auto* line = new QHBoxLayout(day.row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* name = plainLabel(dayNames()[size_t(index)], text.bodyLarge);
        name->setFixedWidth(92);
        line->addWidget(name);
        day.closedText = designNote(QStringLiteral("Cerrado"));
        line->addWidget(day.closedText, 1);
        day.times = new QWidget;
        auto* times = new QHBoxLayout(day.times);
        times->setContentsMargins(0, 0, 0, 0);
        times->setSpacing(4);
        day.open = textButton(QString(), "openTime");
        day.close = textButton(QString(), "closeTime");
        day.open->setAccessibleName(dayNames()[size_t(index)] + QStringLiteral(": abre"));
        day.close->setAccessibleName(dayNames()[size_t(index)] + QStringLiteral(": cierra"));
        // Captures the index and not the local `day`, and looks the hours up again when clicked,
        // so the picker starts from the times then in the flow.
        connect(day.open, &QPushButton::clicked, this, [this, index] {
            fireAndForget(pickTime(index, true), lcApp(), QStringLiteral("picking an opening time"));
        });
        connect(day.close, &QPushButton::clicked, this, [this, index] {
            fireAndForget(pickTime(index, false), lcApp(), QStringLiteral("picking a closing time"));
        });
        times->addWidget(day.open);
        times->addWidget(designNote(QStringLiteral("a")));
        times->addWidget(day.close);
        times->addStretch(1);
        line->addWidget(day.times, 1);
        day.closed = new QCheckBox;
        day.closed->setObjectName(QStringLiteral("closedSwitch"));
        day.closed->setProperty("switch", true);
        day.closed->setAccessibleName(dayNames()[size_t(index)] + QStringLiteral(" cerrado"));
        // An empty entry means closed. Opening a day again gives it 09:00 to 18:00, whatever it
        // had before. Without any hours there is no entry to change, hence the early return.
        connect(day.closed, &QCheckBox::clicked, this, [this, index](bool closed) {
            m_flow.edit([index, closed](CatalogTheme& t) {
                if (!t.hours)
                    return;
                (*t.hours)[size_t(index)] =
                    closed
                        ? std::nullopt
                        : std::optional<DayHours>(DayHours{QStringLiteral("09:00"), QStringLiteral("18:00")});
            });
        });
        line->addWidget(day.closed);
        rows->addWidget(day.row);
    }
    body->addWidget(m_rows);
    m_error = designErrorLine();
    body->addWidget(m_error);
    refresh();
}

// Changes one end of one day's hours; `open` selects which. It does nothing when hours are off or
// the day is closed, as there is no pair of times to start from.
QCoro::Task<> HoursSection::pickTime(int day, bool open) {
    QPointer<HoursSection> self(this);
    const std::optional<WeekHours>& hours = m_flow.theme().hours;
    if (!hours || !(*hours)[size_t(day)])
        co_return;
    // A copy, taken before the wait, because the flow's hours can change while the picker is open.
    const DayHours current = *(*hours)[size_t(day)];
    const QTime start = pickerStart(open ? current.open : current.close, open);
    const std::optional<QTime> picked = co_await verallo::pickTime(
        this, start, open ? QStringLiteral("Hora de abrir") : QStringLiteral("Hora de cerrar"));
    if (!self || !picked)
        co_return;
    const QString text = pickedTimeText(*picked, open);
    m_flow.edit([day, open, &text](CatalogTheme& t) {
        // Checked again after the wait: the day may have been closed or the hours switched off
        // meanwhile, and reading an empty optional is undefined. The choice then has no effect.
        // The conditional yields a reference, so the assignment writes straight into the chosen
        // field of the theme.
        if (!t.hours || !(*t.hours)[size_t(day)])
            return;
        (open ? (*t.hours)[size_t(day)]->open : (*t.hours)[size_t(day)]->close) = text;
    });
}

void HoursSection::refresh() {
    const std::optional<WeekHours>& hours = m_flow.theme().hours;
    m_show->setChecked(hours.has_value());
    m_rows->setVisible(hours.has_value());
    for (int index = 0; index < 7; ++index) {
        Day& day = m_days[size_t(index)];
        // With hours off each day counts as closed, which is harmless since the rows are hidden.
        // The time buttons of a closed day keep their old text unseen until it has a pair again.
        const std::optional<DayHours> pair = hours ? (*hours)[size_t(index)] : std::nullopt;
        day.closedText->setVisible(!pair);
        day.times->setVisible(pair.has_value());
        day.closed->setChecked(!pair);
        if (pair) {
            day.open->setText(pair->open);
            day.close->setText(pair->close);
        }
    }
    setDesignError(m_error, themeErrorOf(m_flow.errors(), QStringLiteral("hours")));
}

MessageSection::MessageSection(CustomizeCatalogFlow& flow, QWidget* parent) : QWidget(parent), m_flow(flow) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    auto* section = new DesignSection(
        QStringLiteral("Mensaje de WhatsApp"), kMessage,
        QStringLiteral("{pedido} es obligatorio: lleva los productos, el total y la nota."));
    outer->addWidget(section);
    QVBoxLayout* body = section->body();
    m_message = new QPlainTextEdit;
    m_message->setObjectName(QStringLiteral("waMessageField"));
    m_message->setAccessibleName(QStringLiteral("Mensaje con el que te escriben"));
    m_message->setPlaceholderText(QStringLiteral("Hola {negocio}, quiero hacer este pedido:\n{pedido}"));
    m_message->setTabChangesFocus(true);
    m_message->setFixedHeight(104);
    // The filter exists to learn when the user first enters the message, which decides where
    // insertPlaceholder() puts its text.
    m_message->installEventFilter(this);
    limitPlainText(m_message, kMaxWaMessage);
    m_messageCount = counter();
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        m_messageCount->setText(countText(m_message->toPlainText().size(), kMaxWaMessage));
        if (m_message->toPlainText() != m_flow.waMessageText())
            m_flow.setWaMessageText(m_message->toPlainText());
    });
    body->addWidget(titled(QStringLiteral("Mensaje con el que te escriben"), m_message));
    body->addWidget(m_messageCount);
    m_messageError = designErrorLine();
    body->addWidget(m_messageError);
    auto* chips = new QWidget;
    auto* chipFlow = new FlowLayout(8, 8, chips);
    chips->setLayout(chipFlow);
    const std::array<QString, 3> placeholders{QStringLiteral("{negocio}"), QStringLiteral("{pedido}"),
                                              QStringLiteral("{total}")};
    for (size_t i = 0; i < placeholders.size(); ++i) {
        auto* chip = new QPushButton(placeholders[i]);
        chip->setObjectName(QStringLiteral("placeholder:") + placeholders[i]);
        chip->setAccessibleName(QStringLiteral("Poner ") + placeholders[i]);
        chip->setProperty("variant", QStringLiteral("outlined"));
        // The click handler keeps its own copy, as the array is gone once the constructor returns.
        const QString placeholder = placeholders[i];
        connect(chip, &QPushButton::clicked, this, [this, placeholder] { insertPlaceholder(placeholder); });
        chipFlow->addWidget(chip);
        m_chips[i] = chip;
    }
    body->addWidget(chips);
    m_example = plainLabel(QString(), withSecondaryColor(appTextTheme().bodyMedium));
    m_example->setObjectName(QStringLiteral("waExample"));
    m_example->setWordWrap(true);
    m_example->setContentsMargins(12, 10, 12, 10);
    // A label does not paint its own background by default; without this the fill colour would not
    // show.
    m_example->setAutoFillBackground(true);
    setFillColor(m_example, AppColors::fill());
    body->addWidget(m_example);

    auto* social =
        new DesignSection(QStringLiteral("Tus redes"), kSocial,
                          QStringLiteral("Copia el enlace de tu perfil en la app de la red y pégalo aquí. "
                                         "No sirve escribir solo el @usuario."));
    outer->addWidget(social);
    for (qsizetype i = 0; i < CustomizeCatalogFlow::kNetworks.size(); ++i) {
        const QString network = CustomizeCatalogFlow::kNetworks[i];
        const QString caption = networkLabel(network) + QStringLiteral(" · pega el enlace de tu perfil");
        auto* field = formLineField("socialField", caption);
        field->setObjectName(QStringLiteral("social:") + network);
        field->setPlaceholderText(socialExample(network));
        // These hints only steer input methods such as on-screen keyboards; they do not check or
        // reject what is typed or pasted.
        field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText |
                                   Qt::ImhNoAutoUppercase);
        // textEdited comes only from the user's edits, not from setText(), so takeFields() needs
        // no comparison to avoid writing back.
        connect(field, &QLineEdit::textEdited, this,
                [this, network](const QString& text) { m_flow.setSocialText(network, text); });
        social->body()->addWidget(titled(caption, field));
        // Stored at the network's own position in kNetworks; takeFields() uses that index to pair
        // each field with its text.
        m_social[size_t(i)] = field;
    }
    m_socialError = designErrorLine();
    social->body()->addWidget(m_socialError);
    takeFields();
    refresh();
}

// Only notes the focus and passes the event on; returning true would keep it from the field.
bool MessageSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_message && event->type() == QEvent::FocusIn)
        m_touched = true;
    return QWidget::eventFilter(watched, event);
}

// Puts the placeholder at the caret, or in place of the selection if there is one. In a field
// never entered the caret still stands at the start, so the text goes to the end: "Hola" and
// {total} give "Hola{total}". The insertion sends textChanged, which updates the counter and the
// flow.
void MessageSection::insertPlaceholder(const QString& placeholder) {
    QTextCursor cursor = m_message->textCursor();
    if (!m_touched && !cursor.hasSelection())
        cursor.movePosition(QTextCursor::End);
    cursor.insertText(placeholder);
    // textCursor() returned a copy, so the field's caret has to be set to it. As m_touched is now
    // true, a second chip continues right after the first.
    m_message->setTextCursor(cursor);
    m_touched = true;
}

void MessageSection::takeFields() {
    setPlainText(m_message, m_flow.waMessageText());
    m_messageCount->setText(countText(m_message->toPlainText().size(), kMaxWaMessage));
    for (qsizetype i = 0; i < CustomizeCatalogFlow::kNetworks.size(); ++i)
        setLineText(m_social[size_t(i)], m_flow.socialText(CustomizeCatalogFlow::kNetworks[i]));
}

void MessageSection::refresh() {
    const ThemeErrors errors = m_flow.errors();
    setDesignError(m_messageError, themeErrorOf(errors, QStringLiteral("wa_message")));
    setDesignError(m_socialError, themeErrorOf(errors, QStringLiteral("social")));
    // Trimmed for the example only; the flow keeps the text as typed. A message of nothing but
    // spaces is therefore shown like an empty one.
    const QString message = m_flow.waMessageText().trimmed();
    m_example->setText(message.isEmpty() ? QStringLiteral("Si lo dejas vacío, se usa el mensaje de siempre.")
                                         : QStringLiteral("Así les llegará a tus clientes:\n") +
                                               waExample(message, m_flow.businessName()));
}

} // namespace verallo
