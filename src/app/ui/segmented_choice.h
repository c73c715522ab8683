#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace verallo {

// A row of mutually exclusive choices spanning the width; exactly one is selected, without a check mark.
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    SegmentedChoice(const QStringList& labels, QWidget* parent = nullptr);
    // An index outside the segments leaves none selected (a stored value that is none of the choices).
    void setSelected(int index);
    int selected() const;
    QAbstractButton* segment(int index) const;

signals:
    void chosen(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QButtonGroup* m_group = nullptr;
    bool m_restyling = false;
};

} // namespace verallo
