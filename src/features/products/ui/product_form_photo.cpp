/*
 * Builds the photo block of the product form and keeps it in step with the flow. Taps leave
 * through the two callbacks given to the constructor, while the name, photo, address, caption and
 * button state come in through refresh(). The constructor leaves the name and caption blank, so
 * the owner has to call refresh() once after building and again after each change of the flow. The
 * flow is held as a plain pointer and must outlive this widget.
 */
#include "features/products/ui/product_form_photo.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/press_effects.h"
#include "app/ui/text_block.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/products_log.h"
#include "features/products/ui/product_form_flow.h"
#include "features/products/ui/product_thumb.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kCamera{0xe3b0};

// The circle with a camera on the thumbnail's lower right corner.
class CameraBadge : public QWidget {
public:
    explicit CameraBadge(QWidget* parent) : QWidget(parent) {
        setFixedSize(34, 34);
        // Lets a click on the badge fall through to what lies under it, so the corner of the photo
        // opens the picker too.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::card(), 2));
        painter.setBrush(AppColors::accent());
        // The 2-pixel pen is centred on the outline, so the ellipse is inset by 1: it is 32 wide
        // and its border still ends at the edge of the 34-pixel widget.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.setPen(AppColors::onAccent());
        painter.setFont(VrIcons::font(18));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, kCamera.text());
    }
};

// The photo as one button: a tap or Space or Enter opens the picker; a ring shows the keyboard is on it.
class PhotoButton : public Pressable {
public:
    // The base is initialised before the member, so Pressable receives onTap before the move into
    // m_onTap empties it. The member is needed because the keys call it directly.
    PhotoButton(QWidget* child, std::function<void()> onTap)
        : Pressable(child, onTap), m_onTap(std::move(onTap)) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Foto del producto"));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Returning without the base call leaves the event accepted, so the key does not travel on
        // to the parent widgets.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter) {
            if (m_onTap)
                m_onTap();
            return;
        }
        Pressable::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        Pressable::focusInEvent(event);
        // The ring depends on hasFocus(), so gaining or losing the focus has to ask for a repaint.
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        Pressable::focusOutEvent(event);
        update();
    }
    void paintEvent(QPaintEvent* event) override {
        Pressable::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 25, 25);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

ProductFormPhoto::ProductFormPhoto(ProductFormFlow* flow, std::function<void()> onPick,
                                   std::function<void()> onEnhance, QWidget* parent)
    : QWidget(parent), m_flow(flow) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto* frame = new QWidget;
    frame->setFixedSize(112, 112);
    std::shared_ptr<ProductImageCache> cache;
    // The cache is optional: when reading its provider throws, the reason is logged, the pointer
    // stays null and the form still opens.
    try {
        cache = m_flow->container().read(productImageCacheProvider);
    } catch (...) {
        qCInfo(lcProducts, "no image cache for the form's photo: %s",
               qUtf8Printable(errorLogText(std::current_exception())));
    }
    m_thumb = new ProductThumb(QString(), std::nullopt, std::nullopt, 112, 24, cache, frame);
    auto* badge = new CameraBadge(frame);
    // Puts the badge at 78, 78, flush with the lower right corner. It is made after the thumbnail,
    // so it is stacked above it.
    badge->move(112 - 34, 112 - 34);
    m_button = new PhotoButton(frame, std::move(onPick));
    m_button->setObjectName(QStringLiteral("photo"));
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    m_caption = new TextBlock(QString(), withSecondaryColor(appTextTheme().bodySmall), 0, Qt::AlignHCenter);
    column->addWidget(m_caption);
    m_enhance = new QPushButton(QStringLiteral("Mejorar foto"));
    m_enhance->setObjectName(QStringLiteral("enhancePhoto"));
    m_enhance->setProperty("variant", QStringLiteral("text"));
    m_enhance->setCursor(Qt::PointingHandCursor);
    connect(m_enhance, &QPushButton::clicked, this, std::move(onEnhance));
    column->addWidget(m_enhance, 0, Qt::AlignHCenter);
}

void ProductFormPhoto::refresh() {
    const ProductFormFlow& flow = *m_flow;
    m_thumb->setName(flow.text(FormField::Name));
    // Decoding a photo is not free: only a new one is decoded, not one per keystroke.
    if (flow.shownPhotoBytes() != m_shownBytes) {
        // The comparison is by content, so equal bytes in another buffer are not decoded again.
        // m_shownBytes has to be updated together with the thumbnail, or the next refresh would
        // compare with a stale photo.
        m_shownBytes = flow.shownPhotoBytes();
        m_thumb->setBytes(m_shownBytes);
    }
    m_thumb->setAddress(flow.shownPhotoAddress());
    m_caption->setText(flow.photoCaption());
    m_enhance->setVisible(flow.canEnhancePhoto());
    // Disabled rather than hidden while an enhancement runs, which blocks a second click.
    m_enhance->setEnabled(!flow.isEnhancing());
}

} // namespace verallo
