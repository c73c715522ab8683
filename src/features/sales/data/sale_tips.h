#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace verallo {

class AppDatabase;

// The first-use tips of the new-sale screen: three cards shown once per user and device, one after another,
// a tap going to the next and the last one closing them.
class SaleTipsFlow : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 3;

    SaleTipsFlow(ProviderContainer& container, std::shared_ptr<AppDatabase> database,
                 QObject* parent = nullptr);

    // The tip on screen (0 to 2), or -1 for none.
    int step() const { return m_step; }
    // Shows the first tip when this user has not seen them: the mark is written before they show.
    QCoro::Task<> maybeShow();
    // A tap on the tips layer: the next tip, or none after the last.
    void advance();

    static QString text(int step);
    static QString hint(int step);
    // Where the tip's card sits: -1 top, 0 middle, 1 bottom.
    static qreal position(int step);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    std::shared_ptr<AppDatabase> m_db;
    int m_step = -1;
};

} // namespace verallo
