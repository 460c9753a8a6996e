/*
 * Reads an import file on the calling thread (Read) or on a thread of its own (Start), passing
 * progress back through queued calls. Each start gets a generation; Stop and ThreadFinished raise
 * it, so late progress and finish notices of an ended reading are dropped. The thread's lambda
 * shares the Reading, so it lives until the thread is done with it.
 */
#include "core/ImportFileReader.h"

#include "core/CsvImportMapping.h"
#include "core/CsvReader.h"
#include "core/ReadControl.h"
#include "core/RtsReader.h"

#include <QDir>
#include <QThread>

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// What the reading thread works on; shared so that it outlives neither side's need of it.
struct ImportFileReader::Reading
{
    Request request;
    ReadControl control;
    Outcome outcome;
};

ImportFileReader::ImportFileReader(QObject* parent) : QObject(parent) {}

ImportFileReader::~ImportFileReader()
{
    Stop();
}

ImportFileReader::Outcome ImportFileReader::Read(const Request& request, ReadControl* control)
{
    Outcome outcome;
    if (request.kind == Request::Kind::RoyalTs) {
        RtsReader::ReadFile(request.path, outcome.rows, &outcome.error, control);
    } else {
        QByteArray bytes;
        if (CsvReader::ReadBytes(request.path, bytes, &outcome.error)) {
            // The bytes go as soon as they are text: the file is in memory once, not twice.
            const QString text = CsvReader::Decode(std::exchange(bytes, {}));
            QString reason;
            if (!CsvImportMapping::ReadText(text, request.separator, outcome.rows, &outcome.mapping, &reason,
                                            control) &&
                !reason.isEmpty())
                outcome.error = QStringLiteral("Cannot read \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(request.path), reason);
        }
    }
    // A cancelled reading keeps nothing: rows, mapping and error read so far give way to an empty
    // outcome marked cancelled.
    if (control && control->Cancelled())
        outcome = Outcome{{}, {}, {}, true};
    return outcome;
}

void ImportFileReader::Start(const Request& request)
{
    Stop();
    const int generation = m_generation;
    m_reading = std::make_shared<Reading>();
    m_reading->request = request;
    // Runs on the reading thread, so it only posts the percentage to this object's thread, where a
    // stale generation drops it.
    m_reading->control.OnProgress = [this, generation](int percent) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, percent] {
                if (generation == m_generation)
                    emit ProgressChanged(percent);
            },
            Qt::QueuedConnection);
    };
    m_thread.reset(QThread::create(
        [reading = m_reading] { reading->outcome = Read(reading->request, &reading->control); }));
    connect(m_thread.get(), &QThread::finished, this, [this, generation] { ThreadFinished(generation); });
    m_thread->start();
}

void ImportFileReader::Cancel()
{
    if (m_reading)
        m_reading->control.Cancel();
}

void ImportFileReader::Stop()
{
    if (!m_thread)
        return;
    m_reading->control.Cancel();
    // The QThread is destroyed only after its run has returned.
    m_thread->wait();
    m_thread.reset();
    m_reading.reset();
    ++m_generation; // its queued signals are dropped
}

void ImportFileReader::ThreadFinished(int generation)
{
    // A finish from a reading Stop already ended, or a repeated one, is ignored.
    if (generation != m_generation || !m_thread)
        return;
    m_thread->wait();
    m_thread.reset();
    m_outcome = std::move(m_reading->outcome);
    m_reading.reset();
    // Raised so that progress posted before the end but delivered now is dropped.
    ++m_generation;
    emit Finished();
}

ImportFileReader::Outcome ImportFileReader::TakeOutcome()
{
    // Leaves an empty outcome behind, so a second take gets nothing.
    return std::exchange(m_outcome, {});
}

void ImportFileReader::ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
