#include "app/ui/soft_dialog.h"

#include "app/theme/focus_ring.h"
#include "app/ui/easing.h"
#include "app/ui/focus_stops.h"
#include "app/ui/reduced_motion.h"

#include <QCoroSignal>
#include <QEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {
const char* const kDialogHostProperty = "verallo_dialogHost";
} // namespace

// Fades and scales the content about its centre while the dialog comes and goes.
class SoftDialogContentEffect : public QGraphicsEffect {
public:
    SoftDialogContentEffect(SoftDialog* dialog, QObject* parent)
        : QGraphicsEffect(parent), m_dialog(dialog) {}

protected:
    void draw(QPainter* painter) override {
        const qreal opacity = m_dialog->contentOpacity();
        if (opacity <= 0)
            return;
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF box(offset, source.deviceIndependentSize());
        const qreal scale = m_dialog->contentScale();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(opacity);
        painter->translate(box.center());
        painter->scale(scale, scale);
        painter->translate(-box.center());
        painter->drawPixmap(offset, source);
        painter->restore();
    }

private:
    SoftDialog* m_dialog;
};

QWidget* dialogHostFor(QWidget* context) {
    for (QWidget* w = context; w; w = w->parentWidget())
        if (w->isWindow() || w->property(kDialogHostProperty).toBool())
            return w;
    return nullptr;
}

void markAsDialogHost(QWidget* widget) {
    widget->setProperty(kDialogHostProperty, true);
}

namespace {

// A transparent layer over the whole dialog. Qt repaints only what it believes changed, and it believes an
// opaque widget always covers its own rectangle; while the content's effect fades and scales it, that is not
// so, and the rectangles of the content's opaque parts would keep what was drawn before (the screen behind,
// seen through the first, invisible frame). Marking this layer dirty makes Qt draw everything under it again:
// nothing above it is opaque, so nothing is left out.
class CompositionLayer : public QWidget {
public:
    explicit CompositionLayer(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hideFromAccessibility(this);
    }
};

class ModalBarrier : public QWidget, public AccessibleNode {
public:
    explicit ModalBarrier(SoftDialog* dialog) : QWidget(dialog), m_dialog(dialog) {
        if (!dialog->barrierDismissible())
            hideFromAccessibility(this);
    }

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Button; }
    // The toolkit's Spanish label for dismissing a modal barrier.
    QString accessibleNodeLabel() const override { return QStringLiteral("Cerrar"); }
    bool accessibleNodePress() override {
        m_dialog->pop();
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor barrier(0, 0, 0, 138);
        barrier.setAlphaF(barrier.alphaF() * float(m_dialog->contentOpacity()));
        painter.fillRect(rect(), barrier);
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (m_dialog->barrierDismissible())
            m_dialog->pop();
    }

private:
    SoftDialog* m_dialog;
};

} // namespace

SoftDialog::SoftDialog(QWidget* context, const Builder& builder, bool barrierDismissible)
    : QWidget(dialogHostFor(context)), m_host(dialogHostFor(context)), m_context(context),
      m_barrierDismissible(barrierDismissible) {
    if (m_host)
        m_focusBefore = m_host->window()->focusWidget();
    installKitAccessibility();
    m_barrier = new ModalBarrier(this);
    m_layer = new CompositionLayer(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    // The content sits in a frame of its own, which carries the transition: the content may have an effect of
    // its own already.
    // The field the builder gave the focus to keeps it; otherwise the content takes it.
    QPointer<QWidget> wanted;
    if (QWidget* built = builder(*this)) {
        wanted = built->focusWidget();
        m_content = new QWidget(this);
        auto* layout = new QVBoxLayout(m_content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(built);
        // Enter presses a focused stock button too, as it does a key button.
        for (auto* button : m_content->findChildren<QPushButton*>())
            button->setAutoDefault(true);
    }
    m_layer->raise();
    if (m_host)
        m_host->installEventFilter(this);
    // Content that grows or shrinks (a message that appears, a sheet dragged by its handle) is placed again.
    if (m_content)
        m_content->installEventFilter(this);
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    connect(&m_transition, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toReal()); });
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        if (m_closing)
            deleteLater();
        else
            setTransitionEffect(false);
    });
    place();
    show();
    raise();
    if (wanted)
        wanted->setFocus(Qt::PopupFocusReason);
    else if (m_content)
        m_content->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
    const int ms = motionDur(kTransitionMs);
    if (ms <= 0) {
        setProgress(1);
        return;
    }
    setTransitionEffect(true);
    m_transition.setDuration(ms);
    m_transition.start();
}

SoftDialog::~SoftDialog() {
    setTransitionEffect(false);
    if (!m_closing)
        returnFocus();
    m_result.complete(QVariant());
}

qreal SoftDialog::contentOpacity() const {
    return m_closing ? easeInCubic(m_progress) : easeOutCubic(m_progress);
}

qreal SoftDialog::contentScale() const {
    return kStartScale + (1 - kStartScale) * contentOpacity();
}

void SoftDialog::pop(const QVariant& value) {
    if (m_closing)
        return;
    m_closing = true;
    returnFocus();
    emit closed(value);
    m_result.complete(value);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int ms = motionDur(kTransitionMs);
    m_transition.stop();
    if (ms <= 0 || m_progress <= 0) {
        setProgress(0);
        hide();
        deleteLater();
        return;
    }
    // Back from wherever the opening got to.
    setTransitionEffect(true);
    m_transition.setStartValue(m_progress);
    m_transition.setEndValue(0.0);
    m_transition.setDuration(std::max(1, int(ms * m_progress)));
    m_transition.start();
}

void SoftDialog::setProgress(qreal progress) {
    m_progress = progress;
    // The barrier and the content both change with the progress: the layer over them has it all drawn again.
    m_layer->update();
}

void SoftDialog::setTransitionEffect(bool on) {
    // The effect is there only while the dialog comes and goes: at rest the content draws itself, so a part
    // of it that repaints alone (a rolling figure, a blinking cursor) neither redraws the whole content
    // through the effect nor depends on how the effect and Qt's partial repaints get along.
    if (!m_content || on == (m_effect != nullptr))
        return;
    if (on) {
        m_effect = new SoftDialogContentEffect(this, m_content);
        m_content->setGraphicsEffect(m_effect);
    } else {
        m_effect = nullptr;
        m_content->setGraphicsEffect(nullptr);
    }
    m_layer->update();
}

QSize SoftDialog::contentSize(const QSize& room) const {
    QSize hint = m_content->sizeHint().boundedTo(room);
    // Wrapped text asks for its height at the width it gets.
    if (m_content->hasHeightForWidth())
        hint.setHeight(
            std::min(std::max(hint.height(), m_content->heightForWidth(hint.width())), room.height()));
    return hint;
}

void SoftDialog::place() {
    if (m_host)
        setGeometry(m_host->rect());
    m_barrier->setGeometry(rect());
    m_layer->setGeometry(rect());
    if (!m_content)
        return;
    switch (m_placement) {
    case Placement::Centre: {
        const QSize hint = contentSize(size() - QSize(48, 48)).expandedTo(m_content->minimumSizeHint());
        m_content->setGeometry(
            QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
        break;
    }
    case Placement::Bottom: {
        const QSize hint = contentSize(size());
        m_content->setGeometry(QRect(QPoint((width() - hint.width()) / 2, height() - hint.height()), hint));
        break;
    }
    case Placement::Fill:
        m_content->setGeometry(rect());
        break;
    }
}

void SoftDialog::setPlacement(Placement placement) {
    m_placement = placement;
    place();
}

void SoftDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_barrierDismissible) {
        pop();
        return;
    }
    // Enter with no control of the content chosen (as the dialog opens) presses its default button, as in a
    // platform dialog. A focused field or button keeps its own use of Enter.
    const QWidget* focused = window()->focusWidget();
    if (isEnterKey(*event) && !isShortcutChord(*event) && m_content && !m_closing &&
        (focused == m_content || focused == this)) {
        for (QPushButton* button : m_content->findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

bool SoftDialog::focusNextPrevChild(bool next) {
    // Round the content's own controls only: the screen behind the barrier is out of reach.
    const QList<QWidget*> stops = m_content && !m_closing ? focusStops(m_content) : QList<QWidget*>();
    if (stops.isEmpty())
        return true;
    const qsizetype at = stops.indexOf(window()->focusWidget());
    qsizetype target = 0;
    if (at < 0)
        target = next ? 0 : stops.size() - 1;
    else
        target = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SoftDialog::returnFocus() {
    QWidget* focused = window()->focusWidget();
    // Only a focus still inside the dialog goes back; one the closing moved elsewhere stays there.
    if (focused && focused != this && !isAncestorOf(focused))
        return;
    QWidget* target = m_focusBefore;
    if (!target || !target->isVisible() || !target->isEnabled() || isAncestorOf(target)) {
        // The control that had it is gone: the nearest ancestor of the opener that takes the focus.
        target = nullptr;
        for (QWidget* w = m_context; w && !w->isWindow(); w = w->parentWidget())
            if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && !isAncestorOf(w)) {
                target = w;
                break;
            }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else if (focused)
        focused->clearFocus();
}

bool SoftDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_host && event->type() == QEvent::Resize) ||
        (watched == m_content && event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}

QPushButton* addDialogButtons(QVBoxLayout* column, SoftDialog& dialog, const QString& cancelLabel,
                              const QString& acceptLabel, const QString& acceptName) {
    auto* cancel = new QPushButton(cancelLabel);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* accept = new QPushButton(acceptLabel);
    accept->setObjectName(acceptName);
    accept->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    column->addLayout(buttons);
    QPointer<SoftDialog> guarded(&dialog);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [guarded] {
        if (guarded)
            guarded->pop();
    });
    return accept;
}

SoftDialog* openSoftDialog(QWidget* context, const SoftDialog::Builder& builder, bool barrierDismissible) {
    return new SoftDialog(context, builder, barrierDismissible);
}

QCoro::Task<QVariant> showSoftDialog(QWidget* context, SoftDialog::Builder builder, bool barrierDismissible) {
    const QVariant value = co_await openSoftDialog(context, builder, barrierDismissible)->result();
    co_return value;
}

} // namespace verallo
