#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace verallo {

class ProviderContainer;

// One page of the tutorial: an icon of the icon font (drawn in the accent colour), a title and a text.
struct TutorialSlide {
    bool adminOnly = false;
    QString body;
    char32_t icon = 0;
    QString title;
};

// The general tutorial and the news of this build, in order, before the role filter.
const QList<TutorialSlide>& generalSlides();
const QList<TutorialSlide>& newsSlides();
// The slides shown: the news or the general ones, without the administrators' slides for anybody else.
QList<TutorialSlide> slidesFor(bool newsOnly, bool isAdmin);

// How the tutorial screen is left.
struct TutorialExit {
    // Open the general tutorial in place of the news.
    bool showFull = false;
};

// The state of the tutorial screen: which slides a member sees (read again with the role) and the page shown.
// Leaving the general tutorial records it for the user: "1" from the last page, "skipped" from an earlier
// one. The news record nothing. Widget-free.
class TutorialFlow : public QObject {
    Q_OBJECT
public:
    TutorialFlow(ProviderContainer& container, bool newsOnly, QObject* parent = nullptr);

    bool newsOnly() const { return m_newsOnly; }
    // While the membership is unknown the user counts as no administrator.
    QList<TutorialSlide> slides() const;
    int page() const { return m_page; }
    bool isLastPage() const;
    void setPage(int page);
    void next();

    // "Omitir", "Empezar", "Listo", the back key (`full` false) and "Ver el tutorial completo" (`full` true).
    QCoro::Task<TutorialExit> finish(bool full = false);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    bool m_newsOnly;
    int m_page = 0;
};

} // namespace verallo
