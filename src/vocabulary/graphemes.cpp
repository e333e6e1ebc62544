#include "vocabulary/graphemes.h"

#include "vocabulary/diagnostics.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace Graphemes {
namespace {

icu::BreakIterator &threadIterator()
{
    // Creating one is costly (rules are loaded); each thread keeps its own, as
    // an iterator must not be shared between threads.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !created)
            diagnostics::fatalError(QStringLiteral("Graphemes: cannot create the ICU character break iterator: ")
                                    + QString::fromLatin1(u_errorName(status)));
        return created;
    }();
    return *iterator;
}

// Calls visit(end) with the code-unit end of every character in order, until it
// returns false or the text ends. Returns the number of characters visited.
template <typename Visit>
qsizetype walk(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    qsizetype firstComplex = 0;
    while (firstComplex < size && isSimple(text[firstComplex]))
        ++firstComplex;
    // Every unit before the one just ahead of the first complex unit is a character;
    // that one may join it (a letter and its accent).
    const qsizetype walkFrom = firstComplex >= size ? size : std::max<qsizetype>(0, firstComplex - 1);
    qsizetype visited = 0;
    for (qsizetype i = 0; i < walkFrom; ++i) {
        ++visited;
        if (!visit(i + 1))
            return visited;
    }
    if (walkFrom >= size)
        return visited;

    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    utext_openUChars(&utext, reinterpret_cast<const UChar *>(text.utf16() + walkFrom), size - walkFrom, &status);
    icu::BreakIterator &iterator = threadIterator();
    iterator.setText(&utext, status);
    if (U_FAILURE(status)) {
        // Not expected for text in memory; every unit left counts as a character.
        utext_close(&utext);
        for (qsizetype i = walkFrom; i < size; ++i) {
            ++visited;
            if (!visit(i + 1))
                break;
        }
        return visited;
    }
    for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE; end = iterator.next()) {
        ++visited;
        if (!visit(walkFrom + end))
            break;
    }
    utext_close(&utext);
    return visited;
}

} // namespace

qsizetype countUpTo(QStringView text, qsizetype limit)
{
    if (limit <= 0)
        return 0;
    qsizetype counted = 0;
    walk(text, [&](qsizetype) { return ++counted < limit; });
    return counted;
}

QList<qsizetype> startsOf(QStringView text, const QList<qsizetype> &ascendingCharacters)
{
    QList<qsizetype> starts;
    starts.reserve(ascendingCharacters.size());
    qsizetype wanted = 0;
    // Character 0 (and anything below it) starts at 0, before any end is seen.
    while (wanted < ascendingCharacters.size() && ascendingCharacters.at(wanted) <= 0) {
        starts.append(0);
        ++wanted;
    }
    qsizetype index = 0; // the character whose end is visited
    if (wanted < ascendingCharacters.size()) {
        walk(text, [&](qsizetype end) {
            ++index; // `end` is where character `index` starts
            while (wanted < ascendingCharacters.size() && ascendingCharacters.at(wanted) == index) {
                starts.append(end);
                ++wanted;
            }
            return wanted < ascendingCharacters.size();
        });
    }
    while (starts.size() < ascendingCharacters.size())
        starts.append(text.size());
    return starts;
}

QList<qsizetype> boundaries(QStringView text)
{
    QList<qsizetype> result;
    result.reserve(text.size() + 1);
    result.append(0);
    walk(text, [&](qsizetype end) {
        result.append(end);
        return true;
    });
    return result;
}

QList<qsizetype> charactersHolding(QStringView text, const QList<qsizetype> &ascendingUnits)
{
    QList<qsizetype> result;
    result.reserve(ascendingUnits.size());
    qsizetype wanted = 0;
    qsizetype index = 0; // the character being looked at
    if (!ascendingUnits.isEmpty()) {
        walk(text, [&](qsizetype end) {
            while (wanted < ascendingUnits.size() && ascendingUnits.at(wanted) < end) {
                result.append(index);
                ++wanted;
            }
            ++index;
            return wanted < ascendingUnits.size();
        });
    }
    // Units at or past the end belong to no character; they are given the count.
    while (result.size() < ascendingUnits.size())
        result.append(index);
    return result;
}

} // namespace Graphemes
