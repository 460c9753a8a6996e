#include "views/MainStatusBar.h"

#include "model/TQVRDElement.h"
#include "views/ElidedLabel.h"

#include <QDir>
#include <QLabel>

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setAutoFillBackground(true); // the colour scheme gives the bar a palette of its own
    m_connectTime = new QLabel(this);
    m_connectTime->setObjectName(QStringLiteral("StatusBarPanel0"));
    m_connectTime->setFixedWidth(250);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("StatusBarPanel1"));
    addWidget(m_connectTime);
    addWidget(m_file, 1);
}

void MainStatusBar::showConnectTime(const TQVRDElement* selected)
{
    m_connectTime->setVisible(selected);
    if (!selected)
        return;
    m_connectTime->setText(selected->Connecting              ? QStringLiteral("Connecting")
                           : selected->ConnectTime.isEmpty() ? QStringLiteral("Not connected")
                                                             : "Connect time: " + selected->ConnectTime);
}

void MainStatusBar::showFile(const QString& fileName)
{
    m_file->setText(QDir::toNativeSeparators(fileName));
}

void MainStatusBar::showConnectFailure(const QString& text)
{
    // A permanent part: it keeps its text while the status pass rewrites the others. Until the
    // first connect the file's part has the bar's whole width.
    if (!m_connectFailure) {
        m_connectFailure = new ElidedLabel(this);
        m_connectFailure->setObjectName(QStringLiteral("StatusBarConnectFailure"));
        addPermanentWidget(m_connectFailure, 3);
    }
    m_connectFailure->setFullText(text);
}
