#pragma once

#include <QList>
#include <QString>

// A three-way merge of keyed texts such as an .rdp file ("key:type:value" lines): the text as it
// was read, as it was edited here, and as it is on disk now that someone else wrote it.

// One key and its value. Keys compare without regard to case; a null value means the key is absent.
struct KeyedValue
{
    QString key;
    QString value;
    bool operator==(const KeyedValue&) const = default;
};
using KeyedValues = QList<KeyedValue>;

// A key changed on both sides to different values; null stands for a key one side removed.
struct KeyConflict
{
    QString key;
    QString mine;
    QString theirs;
    bool operator==(const KeyConflict&) const = default;
};

struct KeyedMergeResult
{
    // Every key with a value: theirs' order, then keys only this side has, in its order. A key in
    // conflict holds mine until Resolve says otherwise.
    KeyedValues merged;
    QList<KeyConflict> conflicts;
};

// A key changed on one side only takes that side's value (a removal included); a key both sides
// changed alike takes it; a key both changed differently is a conflict.
KeyedMergeResult MergeKeyed(const KeyedValues& base, const KeyedValues& mine, const KeyedValues& theirs);

// The merge with each conflict settled: keepMine[i] true keeps mine for conflicts[i], false takes
// theirs (a null theirs removes the key).
KeyedValues Resolve(const KeyedMergeResult& result, const QList<bool>& keepMine);
