#pragma once

#include <QStringList>
#include <QWidget>

namespace verallo {

// Numbered steps, one a row: the number in a small filled circle `circle` px wide, then the step's text.
// Screen readers hear "Paso N: " and the text of each.
class StepRows : public QWidget {
    Q_OBJECT
public:
    explicit StepRows(const QStringList& steps, int circle = 24, QWidget* parent = nullptr);

    const QStringList& steps() const { return m_steps; }

private:
    QStringList m_steps;
};

} // namespace verallo
