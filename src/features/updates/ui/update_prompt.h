#pragma once

#include "features/updates/data/release_feed.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace verallo {

class AppDatabase;
class DownloadFlow;
class SoftDialog;

// The offer above `context`: "Más tarde" puts an optional offer off for a day, "Actualizar" opens the
// download dialog; a mandatory offer can only be taken and comes back until it is installed. The offer is
// recorded as told of in `supportFolder` and its system notification withdrawn. Completes when its dialogs
// are closed (or `context` is gone).
QCoro::Task<> promptUpdate(QWidget* context, AppUpdate offer, AppDatabase* database, QString supportFolder);

// The text of the offer: the installed and the offered version with the package's size, then the notes.
QString offerText(const AppUpdate& offer);

// The download dialog's content: a title by step, a bar while downloading or installing, the flow's message
// and the actions each step allows. It starts the flow when shown and again when the application comes back
// while leave to install is missing; closing it stops the download.
class DownloadDialog : public QWidget {
    Q_OBJECT
public:
    DownloadDialog(SoftDialog& dialog, AppUpdate offer, AppDatabase* database);
    ~DownloadDialog() override;

    DownloadFlow* flow() const { return m_flow; }
    QString title() const;
    // The actions shown, in order.
    QList<QPushButton*> actions() const;

private:
    void refresh();

    SoftDialog& m_dialog;
    DownloadFlow* m_flow;
    QLabel* m_title;
    QProgressBar* m_bar;
    QLabel* m_message;
    QPushButton* m_browser;
    QPushButton* m_permission;
    QPushButton* m_retry;
    QPushButton* m_close;
};

} // namespace verallo
