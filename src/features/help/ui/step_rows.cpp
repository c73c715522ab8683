/*
 * Turns a list of texts into numbered rows, each a painted circle beside a text block. The numbers
 * come from the positions in the list, so the texts should not carry their own. An empty list
 * gives an empty widget.
 */
#include "features/help/ui/step_rows.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/accessible_node.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The step's number on a circle of the accent colour.
class StepNumber : public QWidget {
public:
    StepNumber(int number, int size) : m_number(number) {
        // The size is fixed and square, so the ellipse drawn in rect() is a circle.
        setFixedSize(size, size);
        // The step's text already announces its number, which would otherwise be read twice.
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::accent());
        painter.drawEllipse(QRectF(rect()));
        // Font and colours are fetched on each paint, so a repaint after a theme change uses the
        // new ones.
        QFont font = appTextTheme().labelMedium.font.current();
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(AppColors::onAccent());
        painter.drawText(QRectF(rect()), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

} // namespace

StepRows::StepRows(const QStringList& steps, int circle, QWidget* parent) : QWidget(parent), m_steps(steps) {
    setObjectName(QStringLiteral("stepRows"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // Counting starts at 0 in the list and at 1 on screen: the third step has i = 2, shows 3
        // and is read as "Paso 3: ". Aligned to the top, the circle stays by the first line of a
        // text that wraps.
        row->addWidget(new StepNumber(int(i) + 1, circle), 0, Qt::AlignTop);
        auto* text = new TextBlock(steps[i], appTextTheme().bodyMedium);
        text->setObjectName(QStringLiteral("stepText"));
        text->setAccessibleName(QStringLiteral("Paso ") + QString::number(i + 1) + QStringLiteral(": ") +
                                steps[i]);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
}

} // namespace verallo
