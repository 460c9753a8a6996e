#pragma once

#include "model/ServerSummary.h"

#include <QString>
#include <memory>
#include <vector>

class TQVRDElement;

// Owner of every connection element, in the order they were added. GUI thread only.
class TQVRDElementList
{
public:
    TQVRDElementList();
    ~TQVRDElementList();

    // Creates the element (reading its file) and appends it; nullptr with the reason when the file
    // exists but cannot be read.
    TQVRDElement* Add(const QString& fileName, QString* error = nullptr);
    // Appends the element of a file already summarised; its file is read at its first use.
    TQVRDElement* Add(const QString& fileName, ServerSummary summary);
    int Count() const;
    TQVRDElement* Items(int index) const;
    void Delete(int index);
    void Clear();
    TQVRDElement* FindByFileName(const QString& fileName) const;
    TQVRDElement* FindByAddress(const QString& address) const;
    TQVRDElement* FindByName(const QString& name) const;
    int ConnectedCount() const;
    void ResetConnectCounts();

private:
    std::vector<std::unique_ptr<TQVRDElement>> m_items;
};
