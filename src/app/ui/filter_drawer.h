#pragma once

#include <QHash>
#include <QMargins>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace verallo {

class AnimatedSize;
class Chevron;
class FoldHeader;

// A screen's filter controls folded under one "Filtros" row that, while folded, counts and lists the active
// filters and offers to clear them. Drawers remember, by id and for the process run, whether they were left
// open; one created `initiallyOpen` always opens.
class FilterDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFoldMs = 220;

    FilterDrawer(QString id, QWidget* child, QStringList activeLabels, std::function<void()> onClear,
                 bool initiallyOpen = false, QMargins padding = QMargins(), QWidget* parent = nullptr);

    void setActiveLabels(const QStringList& labels);
    QStringList activeLabels() const { return m_labels; }
    bool isOpen() const { return m_open; }
    void toggle();

    // What the folded row shows: the badge (empty when hidden), the summary (empty when hidden) and the
    // clear button.
    QString badgeText() const;
    QString summaryText() const;
    QToolButton* clearButton() const { return m_clear; }
    FoldHeader* header() const { return m_header; }
    Chevron* chevron() const { return m_chevron; }
    AnimatedSize* body() const { return m_body; }

    // Forgets every remembered drawer (tests start each from a fresh run).
    static void resetMemoryForTesting();

protected:
    void changeEvent(QEvent* event) override;

private:
    static QHash<QString, bool>& memory();
    void refresh(bool animate);

    QString m_id;
    QStringList m_labels;
    std::function<void()> m_onClear;
    bool m_open;
    FoldHeader* m_header;
    QWidget* m_icon;
    QLabel* m_word;
    QLabel* m_badge;
    Chevron* m_chevron;
    QLabel* m_summary;
    QToolButton* m_clear;
    AnimatedSize* m_body;
};

} // namespace verallo
