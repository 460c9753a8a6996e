#pragma once

#include <QStringView>

class TQVRDElement;

// Whether text occurs in haystack when a–z count as A–Z; every other character, umlauts
// included, matches only itself. An empty text occurs everywhere.
bool ContainsUpperAscii(QStringView haystack, QStringView text);

// The overview's filter test: true for an empty text, else whether the text occurs (a–z folded)
// in the element's name, user name, domain, address, file path or description, in that order.
// Alias, port, times and flags are not searched.
bool MatchesFilter(const TQVRDElement& element, QStringView text);
