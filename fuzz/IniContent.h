#pragma once

#include "FuzzSupport.h"
#include "core/TIniFile.h"

// Both hold the same sections in the same order, each with the same keys in the same order and
// the same values.
inline void checkSameContent(const TIniFile& a, const TIniFile& b)
{
    const QStringList sections = a.ReadSections();
    FUZZ_CHECK(b.ReadSections() == sections);
    for (const QString& section : sections) {
        const QStringList keys = a.ReadSection(section);
        FUZZ_CHECK(b.ReadSection(section) == keys);
        for (const QString& key : keys)
            FUZZ_CHECK(b.ReadString(section, key, {}) == a.ReadString(section, key, {}));
    }
}
