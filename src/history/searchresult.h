#pragma once

#include <QList>
#include <QtGlobal>
#include <memory>

// Both ends inclusive, in user-perceived characters (grapheme clusters) of the text.
struct ClosedRange
{
    qsizetype lowerBound = 0;
    qsizetype upperBound = 0;

    friend bool operator==(const ClosedRange &, const ClosedRange &) = default;
};

// One hit of a search.
template <typename Element>
struct SearchResult
{
    std::shared_ptr<Element> item;
    // 0 for a match in the text (and for terms that match everything);
    // 1.0 for a match of the source application's name only.
    double score = 0;
    // The highlighted span of the text: at most one range, empty when nothing is highlighted.
    QList<ClosedRange> matches;
};
