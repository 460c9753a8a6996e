/*
 * Implements the element and its lazily read file. FileHandle::get reads the file at its first use
 * and falls back on the summary when that read throws. Summary prefers the read file, while
 * SetSummary and Reload replace it.
 */
#include "model/TQVRDElement.h"

#include "model/TRDPFile.h"

TRDPFile* TQVRDElement::FileHandle::get() const
{
    if (!m_file) {
        try {
            // m_file is mutable, so this const get can fill it at the first use.
            m_file = std::make_unique<TRDPFile>(m_owner.FileName);
        } catch (const RDPFileError&) {
            // Broken or unreadable since it was summarised: what the summary knows, and the
            // defaults for the rest; the next refresh reports the file.
            m_file = std::make_unique<TRDPFile>(QString());
            // The fallback was built with an empty name, so its constructor read nothing and kept
            // the defaults; the element's path is set afterwards so that a later save goes to that
            // file.
            m_file->FileName = m_owner.FileName;
            m_owner.m_summary.ApplyTo(*m_file);
        }
    }
    return m_file.get();
}

TQVRDElement::FileHandle::FileHandle(const TQVRDElement& owner) : m_owner(owner) {}

TQVRDElement::FileHandle::~FileHandle() = default;

TQVRDElement::FileHandle& TQVRDElement::FileHandle::operator=(std::unique_ptr<TRDPFile> file)
{
    m_file = std::move(file);
    return *this;
}

TQVRDElement::TQVRDElement(const QString& fileName) : Name(FileNameWithoutExt(fileName)), FileName(fileName)
{
    RDPFile = std::make_unique<TRDPFile>(fileName);
}

TQVRDElement::TQVRDElement(const QString& fileName, ServerSummary summary)
    : Name(FileNameWithoutExt(fileName)), FileName(fileName), m_summary(std::move(summary))
{}

TQVRDElement::~TQVRDElement() = default;

ServerSummary TQVRDElement::Summary() const
{
    // A loaded file is summarised again on each call, so edits not saved yet show.
    return RDPFile.IsLoaded() ? ServerSummary::Of(*RDPFile) : m_summary;
}

void TQVRDElement::SetSummary(ServerSummary summary)
{
    m_summary = std::move(summary);
    // Assigning nullptr drops the loaded file, so its next use reads it from disk again.
    RDPFile = nullptr;
}

bool TQVRDElement::Reload(QString* error)
{
    try {
        // When the constructor throws, RDPFile is never assigned, so the file read before stays.
        RDPFile = std::make_unique<TRDPFile>(FileName);
    } catch (const RDPFileError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

void TQVRDElement::NotifySessionEvent(SessionEvent event, int value)
{
    if (OnSessionEvent)
        OnSessionEvent(this, event, value);
}
