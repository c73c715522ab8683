/*
 * Turns an optional ratio and a period's name into one line of text, with a coloured arrow in
 * front when there is a ratio. setChange stores both values and restyles the two labels from them;
 * the constructor ends with it, so the first display and later changes take the same path. text()
 * and rises() keep no result of their own and work from the stored values.
 */
#include "features/reports/ui/change_badge.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace verallo {

namespace {

constexpr VrIcon kUp{0xE008};
constexpr VrIcon kDown{0xE005};

} // namespace

QString changeBadgeText(const std::optional<double>& ratio, const QString& comparedWith) {
    if (!ratio)
        return QStringLiteral("Sin datos de ") + comparedWith + QStringLiteral(" para comparar");
    // The sign is dropped because the arrow and the colour carry it: -0.125 becomes 12.5 and then
    // 13.
    const auto percent = static_cast<long long>(std::round(std::abs(*ratio) * 100));
    return QString::number(percent) + QStringLiteral(" % vs. ") + comparedWith;
}

ChangeBadge::ChangeBadge(std::optional<double> ratio, QString comparedWith, QWidget* parent)
    : QWidget(parent), m_arrow(new QLabel(this)), m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("changeBadge"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_arrow->setTextFormat(Qt::PlainText);
    m_arrow->setAlignment(Qt::AlignCenter);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    setChange(ratio, comparedWith);
}

void ChangeBadge::setChange(std::optional<double> ratio, const QString& comparedWith) {
    m_ratio = ratio;
    m_comparedWith = comparedWith;
    m_text->setText(text());
    m_arrow->setVisible(ratio.has_value());
    const AppTextTheme theme = appTextTheme();
    // The arrow is hidden by now, so its last glyph and colour may stay. Returning here also keeps
    // the lines below from reading a ratio that is not there.
    if (!ratio) {
        setTextStyle(m_text, withSecondaryColor(theme.bodySmall));
        return;
    }
    const ThemeColor tone = changeBadgeRises(*ratio) ? AppColors::success() : AppColors::warning();
    m_arrow->setText((changeBadgeRises(*ratio) ? kUp : kDown).text());
    setTextStyle(m_arrow, VrIcons::font(14), tone);
    setTextStyle(m_text, withColor(withWeight(theme.bodySmall, 600), tone));
}

QString ChangeBadge::text() const {
    return changeBadgeText(m_ratio, m_comparedWith);
}

std::optional<bool> ChangeBadge::rises() const {
    if (!m_ratio)
        return std::nullopt;
    return changeBadgeRises(*m_ratio);
}

} // namespace verallo
