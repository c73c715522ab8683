#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace verallo {

// The kit's choice field: a drop-down drawn like the text fields (card fill, corners rounded 12, a hairline
// border in the separator colour that turns to the accent while focused and to the danger colour while its
// LabeledField shows an error), with a chevron at its end and the placeholder while nothing is chosen. Its
// pop-up list is in the theme too. Space or Alt+Down opens it; callers listen to `activated`, which comes
// from the user only. A wheel turned over it while it does not have the focus scrolls the page instead of
// changing the choice.
class ComboField : public QComboBox {
    Q_OBJECT
public:
    static inline const QString kPlaceholder = QStringLiteral("Elige…");
    static constexpr int kRadius = 12;
    static constexpr int kPadding = 16;

    explicit ComboField(QWidget* parent = nullptr);

    // Keeps the field wide enough to show each of `texts` whole, measured in the font it has when laid out;
    // choices that come and go (the days of a month) are named up front so the width does not jump.
    void showWhole(const QStringList& texts);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int wholeWidth() const;

    QStringList m_whole;
};

} // namespace verallo
