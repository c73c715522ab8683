#pragma once

#include "app/theme/app_colors.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;

namespace verallo {

// When a saved copy was made, as the banner says it: "a las HH:mm" on the same calendar day as `now` (both in
// local time), else "el d de MMM a las HH:mm" with the Spanish short month name.
QString offlineWhenPhrase(const QDateTime& savedAt, const QDateTime& now);

// The banner's sentence: the saved-time part and the pending-sales part joined with " · ", empty when there
// is neither. A pending total, when given, follows the count as not yet confirmed.
QString offlineBannerText(const std::optional<QDateTime>& savedAt, int pendingCount,
                          const std::optional<Decimal>& pendingTotal, const QDateTime& now);

// A warm warning above a list that shows old data or counts sales not yet sent. Hidden when it has nothing to
// say.
class OfflineBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr char32_t kSavedIcon = 57386;
    static constexpr char32_t kPendingIcon = 57382;
    static constexpr int kRadius = 12;
    static constexpr int kBottomGap = 12;

    explicit OfflineBanner(std::optional<QDateTime> savedAt = std::nullopt, int pendingCount = 0,
                           std::optional<Decimal> pendingTotal = std::nullopt, QWidget* parent = nullptr);

    void setState(std::optional<QDateTime> savedAt, int pendingCount,
                  std::optional<Decimal> pendingTotal = std::nullopt);

    QString text() const;
    char32_t iconCodePoint() const;
    // The warning tint of the current colour mode.
    static ThemeColor backgroundColor();
    static ThemeColor iconColor();
    static ThemeColor textColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::optional<QDateTime> m_savedAt;
    int m_pendingCount = 0;
    std::optional<Decimal> m_pendingTotal;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    bool m_hiddenForNothing = false;
};

} // namespace verallo
