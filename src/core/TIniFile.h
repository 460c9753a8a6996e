#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// An INI file with the semantics of Windows profile files: section and key names compare without
// regard to letter case, a section lists its keys in file order, integers read as decimal or 0x
// hexadecimal, a missing or malformed value reads as the default, texts are kept unchanged.
// Changes stay in memory until UpdateFile writes the whole file at once, atomically.
// Every section name, key and value reads back exactly as written, whatever it holds (line breaks,
// '=', brackets, outer blanks, an empty key): what plain INI cannot hold is written escaped after
// a "%%" marker, everything else as it is.
class TIniFile
{
public:
    // Reads the file when it exists; a missing file reads as empty. A file that is there but cannot
    // be read reads as empty too, sets ReadError and is never overwritten by UpdateFile.
    explicit TIniFile(const QString& fileName);
    // INI text held in memory, such as a file fetched from the network; it has no file name.
    static TIniFile FromBytes(const QByteArray& bytes);
    TIniFile(TIniFile&&) noexcept;
    ~TIniFile();

    QString FileName() const;
    // Why the file could not be read; empty when it was read or is not there.
    QString ReadError() const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    QStringList ReadSection(const QString& section) const; // keys in file order
    QStringList ReadSections() const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    // Forgets every section; the file changes only at the next UpdateFile.
    void Clear();

    // Writes the whole file through a temporary file and a rename; on failure returns false with a
    // text naming the file and the reason, and the previous file stays whole.
    bool UpdateFile(QString* error = nullptr);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
