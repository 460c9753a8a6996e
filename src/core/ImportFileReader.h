#pragma once

#include "core/ImportRow.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;
class ReadControl;

// Reads an import file, a Royal TS file or a CSV file, into import rows in a thread of its own,
// so that a large file never stops the window: it tells the progress, can be cancelled, and keeps
// no row of a file it did not read whole. A file is refused by its size before it is read and
// by its number of rows (ImportRow::MaxRows) before the rows grow any further.
//
// Start, Cancel, Stop and TakeOutcome are called on the thread that owns the object (the GUI
// thread), and its signals are emitted there.
class ImportFileReader : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        enum class Kind
        {
            RoyalTs,
            Csv
        };
        Kind kind = Kind::RoyalTs;
        QString path;
        QString separator; // of a CSV file
    };

    struct Outcome
    {
        // Also the rows read before a fault in a Royal TS file's XML.
        QList<ImportRow> rows;
        // A CSV file's columns as "caption → column".
        QStringList mapping;
        // Empty when the file was read whole; else names the file and the reason.
        QString error;
        bool cancelled = false;
    };

    explicit ImportFileReader(QObject* parent = nullptr);
    ~ImportFileReader() override;

    // Reads the file on the calling thread: what the thread of Start runs.
    static Outcome Read(const Request& request, ReadControl* control = nullptr);

    // Starts reading; a reading under way is stopped first. Finished follows.
    void Start(const Request& request);
    // Asks the reading to end soon; Finished follows with a cancelled outcome.
    void Cancel();
    // Ends the reading and waits for its thread; no Finished follows and its rows are gone.
    void Stop();
    bool IsReading() const { return m_thread != nullptr; }
    // The outcome of the reading that finished last, taken out of the reader.
    Outcome TakeOutcome();

    // Hands the memory a large reading freed back to the system; the C library would keep it for
    // later allocations otherwise.
    static void ReleaseFreedMemory();

signals:
    void ProgressChanged(int percent);
    void Finished();

private:
    void ThreadFinished(int generation);

    struct Reading;
    std::shared_ptr<Reading> m_reading;
    std::unique_ptr<QThread> m_thread;
    int m_generation = 0;
    Outcome m_outcome;
};
