#include "app/ui/large_title.h"

#include "app/router/router.h"
#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/ui/text_block.h"

#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

LargeTitle::LargeTitle(QString title, QWidget* parent)
    : QWidget(parent), m_text(new TextBlock(std::move(title), appTextTheme().displaySmall, 2)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 16);
    layout->addWidget(m_text);
    setAccessibleName(m_text->text());
}

SettingsGear::SettingsGear(QWidget* parent) : QToolButton(parent) {
    setFixedSize(48, 48);
    setToolTip(QStringLiteral("Configuración"));
    setAccessibleName(QStringLiteral("Configuración"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, &SettingsGear::open);
}

void SettingsGear::open() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* router = qobject_cast<Router*>(w)) {
            // Nobody waits for what the settings return.
            router->push(kSettingsLocation);
            return;
        }
}

void SettingsGear::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::secondaryLabel(), isDown() ? 0.16 : 0.08));
        painter.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
    }
    painter.setPen(AppColors::secondaryLabel());
    painter.setFont(VrIcons::font(24));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, VrIcons::settings.text());
}

} // namespace verallo
