#pragma once

#include <QChar>
#include <QList>
#include <QStringView>
#include <limits>

// User-perceived characters (extended grapheme clusters) of a text, in the one
// place that walks them: matches, highlights, length limits and text cuts all
// count in this unit. The text is read in place (an ICU UText over its storage),
// never copied; each thread keeps its own break iterator, so every function is
// safe to call from the search's workers.
//
// The walk is skipped where it cannot matter: below U+0300 there is no extending
// or prepending character and CR LF is the only cluster of two code units, so up
// to the first unit at or above U+0300 (or "\r") every code unit is a character.
namespace Graphemes {

// A unit that is a character on its own as long as the unit after it is one too.
inline bool isSimple(QChar unit)
{
    return unit.unicode() < 0x300 && unit != u'\r';
}

// The number of characters, counting no further than `limit`: min(count, limit).
qsizetype countUpTo(QStringView text, qsizetype limit);

inline qsizetype count(QStringView text)
{
    return countUpTo(text, std::numeric_limits<qsizetype>::max());
}

// The code-unit index where each of the given characters starts (ascending
// character indexes); text.size() for a character at or past the end.
QList<qsizetype> startsOf(QStringView text, const QList<qsizetype> &ascendingCharacters);

inline qsizetype startOf(QStringView text, qsizetype character)
{
    return startsOf(text, {character}).constFirst();
}

// Every character's start, then text.size(): count + 1 entries. For short texts
// (a display line); long ones go through startsOf.
QList<qsizetype> boundaries(QStringView text);

// The index of the character that holds each of the given code units (ascending,
// each below text.size()).
QList<qsizetype> charactersHolding(QStringView text, const QList<qsizetype> &ascendingUnits);

} // namespace Graphemes
