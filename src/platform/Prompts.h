#pragma once

#include "core/KeyedMerge.h"
#include "session/SessionPrompts.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

// Every message box, question, file and folder dialog, credential and certificate prompt of the
// program goes through this interface, so tests can script the answers and never block on a modal
// dialog. Handed to the window and its dialogs; called on the GUI thread only.
class Prompts : public SessionPrompts
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Error,
        Question
    };
    enum Button
    {
        NoButton = 0,
        Ok = 1,
        Cancel = 2,
        Yes = 4,
        No = 8
    };
    using Buttons = int;

    virtual ~Prompts() = default;

    // A modal message box; returns the button chosen (Cancel or No when closed).
    virtual Button message(const QString& caption, const QString& text, Icon icon, Buttons buttons) = 0;
    // A folder browser; empty when cancelled.
    virtual QString chooseFolder(const QString& caption, const QString& startFolder) = 0;
    virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& fileName, const QString& filter) = 0;
    // One of the program's own modal dialogs; returns QDialog::exec()'s result.
    virtual int execDialog(QDialog& dialog) = 0;

    // A progress window with Cancel for work that goes on without blocking; the program stays
    // usable meanwhile. It closes when the object goes.
    class Progress
    {
    public:
        virtual ~Progress() = default;
        // total < 0: not known, the window only shows that the work goes on.
        virtual void setProgress(qint64 done, qint64 total) = 0;
    };
    // cancelled runs when the user presses Cancel or closes the window, at most once and never
    // after the object is gone; the caller ends its work and drops the object then.
    virtual std::unique_ptr<Progress> progress(const QString& caption, const QString& text,
                                               std::function<void()> cancelled) = 0;

    // A file was changed elsewhere since it was read and these keys were changed both there and
    // here: per key, keep mine or take theirs, with both values shown (a null value: the key is
    // not set on that side). One answer per conflict, true keeping mine; nothing when cancelled,
    // and then the file is not written. Those that cannot ask cancel.
    virtual std::optional<QList<bool>> resolveEditConflicts(const QString& fileName,
                                                            const QList<KeyConflict>& conflicts)
    {
        return std::nullopt;
    }

    // Shortcuts for the common forms.
    void error(const QString& caption, const QString& text) { message(caption, text, Icon::Error, Ok); }
    void information(const QString& caption, const QString& text)
    {
        message(caption, text, Icon::Information, Ok);
    }
    bool question(const QString& caption, const QString& text, Icon icon = Icon::Question)
    {
        return message(caption, text, icon, Yes | No) == Yes;
    }
};
