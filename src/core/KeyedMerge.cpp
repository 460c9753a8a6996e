/*
 * Merges three versions of a keyed list by looking each key up, case-folded, in a hash of every
 * version; Resolve then applies the user's choice for each conflict to the merged list.
 */
#include "core/KeyedMerge.h"

#include <QHash>

#include <algorithm>

namespace {

using Index = QHash<QString, QString>; // folded key -> value

Index indexOf(const KeyedValues& values)
{
    Index index;
    index.reserve(values.size());
    for (const KeyedValue& entry : values)
        index.insert(entry.key.toCaseFolded(), entry.value); // a repeated key: the last one counts
    return index;
}

// Equal values; unlike QString's ==, an empty value is not an absent one.
bool same(const QString& a, const QString& b)
{
    return a.isNull() == b.isNull() && a == b;
}

} // namespace

KeyedMergeResult MergeKeyed(const KeyedValues& base, const KeyedValues& mine, const KeyedValues& theirs)
{
    const Index baseIndex = indexOf(base), mineIndex = indexOf(mine), theirsIndex = indexOf(theirs);
    KeyedMergeResult result;
    QHash<QString, bool> done;
    // Each key is decided once, under the spelling met first, theirs before mine; a key only base
    // has was removed on both sides, is not visited and drops out.
    const auto consider = [&](const QString& key) {
        const QString folded = key.toCaseFolded();
        if (done.contains(folded))
            return;
        done.insert(folded, true);
        const QString was = baseIndex.value(folded), ours = mineIndex.value(folded),
                      other = theirsIndex.value(folded);
        QString value;
        // With base 1: mine 2, theirs 1 keeps 2; mine 1, theirs 3 takes 3; mine 2, theirs 3 is a
        // conflict keeping 2 for now. A null result is a removal and is left out.
        if (same(ours, other) || same(other, was))
            value = ours;
        else if (same(ours, was))
            value = other;
        else {
            result.conflicts.append({key, ours, other});
            value = ours;
        }
        if (!value.isNull())
            result.merged.append({key, value});
    };
    for (const KeyedValue& entry : theirs)
        consider(entry.key);
    for (const KeyedValue& entry : mine)
        consider(entry.key);
    return result;
}

KeyedValues Resolve(const KeyedMergeResult& result, const QList<bool>& keepMine)
{
    KeyedValues merged = result.merged;
    // Conflicts beyond the end of keepMine keep mine.
    for (qsizetype i = 0; i < result.conflicts.size() && i < keepMine.size(); ++i) {
        if (keepMine.at(i))
            continue;
        const KeyConflict& conflict = result.conflicts.at(i);
        const QString folded = conflict.key.toCaseFolded();
        const auto found = std::find_if(merged.begin(), merged.end(), [&](const KeyedValue& entry) {
            return entry.key.toCaseFolded() == folded;
        });
        // Theirs replaces the value where the key already stands.
        if (conflict.theirs.isNull()) {
            if (found != merged.end())
                merged.erase(found);
        } else if (found != merged.end()) {
            found->value = conflict.theirs;
        } else {
            merged.append({conflict.key, conflict.theirs}); // mine had removed it
        }
    }
    return merged;
}
