#pragma once

#include "core/PingSweep.h"

#include <QDialog>
#include <QHash>
#include <QIcon>

class Prompts;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Server Keep Alive Ping": one row per server and, on "Start", one sweep of echo requests that
// runs while the window stays responsive. A row knows its server by the file path, so what
// happens to the element list meanwhile never marks the wrong one. Closing the window in any way
// cancels the sweep.
class TFormPing : public QDialog
{
    Q_OBJECT

public:
    struct Server
    {
        QString fileName;
        QString name;
        QString address;
    };

    // A row's state picture index (-1: none yet) in column 0.
    static constexpr int StateRole = Qt::UserRole + 2;

    explicit TFormPing(Prompts& prompts, QWidget* parent = nullptr);

    // Empties the list and fills it with servers, numbered from 1.
    void FormShow(const QList<Server>& servers);
    void BitBtnStartClick();
    void BitBtnCancelClick();

    // The engine, for its options.
    PingSweep& Sweep() { return m_sweep; }

    void done(int result) override;

signals:
    // A server gave no answer or could not be pinged.
    void notAnswered(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ServerChanged(const QString& fileName, PingSweep::State state, const QString& detail);
    void SetStatePicture(QTreeWidgetItem* row, int state);

    Prompts& m_prompts;
    QTreeWidget* ListViewStatus = nullptr;
    QPushButton* BitBtnStart = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    PingSweep m_sweep;
    QHash<QString, QTreeWidgetItem*> m_rows; // by file path
    QIcon m_rowIcons[4];                     // no state, under way, answered, not answered
};
