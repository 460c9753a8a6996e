#pragma once

#include "platform/DialogFrame.h"

class QLabel;
class Prompts;
class TFrameServer;

// The server dialog: the settings of one new server, or the settings to give several servers at
// once. Made once, when first needed, and reused.
class TFormServerAdd : public DialogFrame
{
    Q_OBJECT

public:
    explicit TFormServerAdd(QWidget* parent = nullptr);

    QLabel* ImageMod = nullptr;
    QLabel* ImageServers = nullptr;
    TFrameServer* FrameServer = nullptr;
    // True while it adds one server, false while it edits several.
    bool SingleServer = true;

    // Shows the dialog through prompts, for one new server with the information text info, or for
    // several servers; true when it was closed with OK.
    bool Ask(Prompts& prompts, bool singleServer, const QString& info = QString());

    // Puts the dialog into its start state for SingleServer.
    void FormShow();
    void FrameServerEditNameChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Grows the dialog, as far as its screen allows, until every tab and the whole first page
    // show; once, when first shown, so a size the user gives it later stays.
    void fitContent();
    bool m_fitted = false;
};
