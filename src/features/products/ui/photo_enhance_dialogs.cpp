/*
 * Builds the two dialogs shown around improving a photo, one for the wait and one for the choice.
 * The waiting dialog is returned at once and stays up until its holder pops it. The choice is a
 * coroutine that suspends until a button or a dismissal answers. Neither touches the photo itself:
 * the bytes are only decoded for display, and the caller acts on the result.
 */
#include "features/products/ui/photo_enhance_dialogs.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kProgressWidth = 300;
constexpr int kChoiceWidth = 380;
constexpr int kShotHeight = 150;

// One of the two photos, scaled to fit its box, with its caption under it.
QWidget* shot(const QByteArray& bytes, const QString& caption, const QString& name) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* picture = new QLabel;
    picture->setObjectName(name);
    picture->setFixedHeight(kShotHeight);
    picture->setAlignment(Qt::AlignCenter);
    const QImage image = QImage::fromData(bytes);
    // Each picture fits a box of (380 - 60) / 2 = 160 by 150: a 1000x500 photo becomes 160x80, a
    // 500x1000 one 75x150. Bytes that cannot be decoded give a null image and leave the label
    // blank, but its fixed height keeps both captions level.
    if (!image.isNull())
        picture->setPixmap(QPixmap::fromImage(image.scaled(QSize((kChoiceWidth - 60) / 2, kShotHeight),
                                                           Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    column->addWidget(picture);
    TextStyle style = appTextTheme().bodySmall;
    style.color = AppColors::secondaryLabel();
    column->addWidget(new TextBlock(caption, style, 1, Qt::AlignHCenter));
    return box;
}

} // namespace

SoftDialog* openEnhancingDialog(QWidget* context) {
    // The builder leaves its dialog parameter unnamed because nothing in this card closes it.
    return openSoftDialog(
        context,
        [](SoftDialog&) {
            QVBoxLayout* column = nullptr;
            auto* card = DialogCard::withColumn(kProgressWidth, column);
            card->setObjectName(QStringLiteral("enhancingDialog"));
            auto* row = new QHBoxLayout;
            row->setSpacing(14);
            row->addWidget(new VeralloLoader(VeralloSize::Small));
            row->addWidget(new TextBlock(QStringLiteral("Mejorando la foto…"), appTextTheme().bodyMedium), 1,
                           Qt::AlignVCenter);
            column->addLayout(row);
            return card;
        },
        false);
}

// The photos are taken by value because the coroutine outlives the call that starts it: a
// reference could dangle once it suspends.
QCoro::Task<bool> chooseEnhancedPhoto(QWidget* context, QByteArray before, QByteArray after) {
    const QVariant answer = co_await showSoftDialog(context, [before, after](SoftDialog& dialog) {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kChoiceWidth, column);
        card->setObjectName(QStringLiteral("enhancedChoice"));
        column->addWidget(new TextBlock(QStringLiteral("¿Te gusta cómo quedó?"), appTextTheme().titleLarge));
        auto* shots = new QHBoxLayout;
        shots->setSpacing(12);
        shots->addWidget(shot(before, QStringLiteral("Antes"), QStringLiteral("before")), 1);
        shots->addWidget(shot(after, QStringLiteral("Después"), QStringLiteral("after")), 1);
        column->addLayout(shots);
        column->addSpacing(8);
        auto* keep = new QPushButton(QStringLiteral("Dejar la original"));
        keep->setObjectName(QStringLiteral("keepOriginal"));
        keep->setProperty("variant", QStringLiteral("text"));
        auto* use = new QPushButton(QStringLiteral("Usar la mejorada"));
        use->setObjectName(QStringLiteral("useEnhanced"));
        use->setDefault(true);
        DialogCard::addActions(column, kChoiceWidth, keep, use);
        // The dialog is also the connection's context object, so the captured reference cannot be
        // used after the dialog is destroyed.
        QObject::connect(keep, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(false); });
        QObject::connect(use, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(true); });
        return card;
    });
    // An answer without a value counts as keeping the original, so replacing the photo takes an
    // explicit tap.
    co_return answer.isValid() && answer.toBool();
}

} // namespace verallo
