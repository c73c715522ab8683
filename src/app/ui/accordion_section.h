#pragma once

#include "app/theme/fonts.h"

#include <QHash>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

class AnimatedSize;
class Chevron;
class FoldHeader;

// Whether each accordion section was left open, by id, for the rest of the process run.
QHash<QString, bool>& accordionMemory();

// A group of tools folded under one header on a list card. It opens as the user left it earlier in this
// run, closed the first time.
class AccordionSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFoldMs = 280;

    AccordionSection(QString id, QString title, VrIcon icon, QList<QWidget*> children, QString subtitle,
                     QWidget* parent = nullptr);

    // The number of tools inside: nested sections count their own tools.
    int count() const { return m_count; }
    bool isOpen() const { return m_open; }
    QString id() const { return m_id; }
    // The same section under another id: it takes the flag remembered for that id, if any.
    void setId(const QString& id);
    void toggle();

    FoldHeader* header() const { return m_header; }
    AnimatedSize* body() const { return m_body; }
    Chevron* chevron() const { return m_chevron; }
    QVariantAnimation* turnAnimation() { return &m_turn; }

private:
    void apply(bool animate);

    QString m_id;
    QString m_title;
    int m_count = 0;
    bool m_open = false;
    FoldHeader* m_header;
    Chevron* m_chevron;
    AnimatedSize* m_body;
    QVariantAnimation m_turn;
};

} // namespace verallo
