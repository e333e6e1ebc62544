#include "vocabulary/graphemes.h"

#include "vocabulary/diagnostics.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <limits>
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

// How far every code unit is a character of its own: up to the unit just before
// the first complex one (that unit may join it: a letter and its accent). Looks at
// no more than `bound` units; the last one looked at may still join what follows.
qsizetype simplePrefix(QStringView text, qsizetype bound = std::numeric_limits<qsizetype>::max())
{
    const qsizetype size = text.size();
    const qsizetype scanned = std::min(size, std::max<qsizetype>(bound, 0));
    qsizetype firstComplex = 0;
    while (firstComplex < scanned && isSimple(text[firstComplex]))
        ++firstComplex;
    if (firstComplex >= size)
        return size;
    return std::max<qsizetype>(0, firstComplex - 1);
}

// Calls visit(end) with the code-unit end of every character from `from` (a
// character boundary) on, in order, until it returns false or the text ends.
template <typename Visit>
void walkFrom(QStringView text, qsizetype from, Visit visit)
{
    const qsizetype size = text.size();
    if (from >= size)
        return;
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    utext_openUChars(&utext, reinterpret_cast<const UChar *>(text.utf16() + from), size - from, &status);
    icu::BreakIterator &iterator = threadIterator();
    iterator.setText(&utext, status);
    if (U_FAILURE(status)) {
        // Not expected for text in memory; every unit left counts as a character.
        utext_close(&utext);
        for (qsizetype i = from; i < size; ++i) {
            if (!visit(i + 1))
                break;
        }
        return;
    }
    for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE; end = iterator.next()) {
        if (!visit(from + end))
            break;
    }
    utext_close(&utext);
}

} // namespace

qsizetype countUpTo(QStringView text, qsizetype limit)
{
    // limit + 1 simple units make at least `limit` characters.
    const qsizetype prefix = simplePrefix(text, limit < text.size() ? limit + 1 : limit);
    if (limit <= prefix)
        return std::max<qsizetype>(limit, 0);
    qsizetype counted = prefix;
    walkFrom(text, prefix, [&](qsizetype) { return ++counted < limit; });
    return counted;
}

QList<qsizetype> startsOf(QStringView text, const QList<qsizetype> &ascendingCharacters)
{
    const qsizetype last = ascendingCharacters.isEmpty() ? 0 : ascendingCharacters.constLast();
    const qsizetype prefix = simplePrefix(text, last < text.size() ? last + 2 : last);
    QList<qsizetype> starts;
    starts.reserve(ascendingCharacters.size());
    qsizetype wanted = 0;
    // Up to the end of the simple part, a character's index is its start.
    while (wanted < ascendingCharacters.size() && ascendingCharacters.at(wanted) <= prefix) {
        starts.append(std::max<qsizetype>(ascendingCharacters.at(wanted), 0));
        ++wanted;
    }
    qsizetype index = prefix; // the character whose end is visited
    if (wanted < ascendingCharacters.size()) {
        walkFrom(text, prefix, [&](qsizetype end) {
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
    const qsizetype prefix = simplePrefix(text);
    QList<qsizetype> result;
    result.reserve(text.size() + 1);
    for (qsizetype i = 0; i <= prefix; ++i)
        result.append(i);
    walkFrom(text, prefix, [&](qsizetype end) {
        result.append(end);
        return true;
    });
    return result;
}

QList<qsizetype> charactersHolding(QStringView whole, const QList<qsizetype> &ascendingUnits)
{
    // Whether a boundary falls before a unit depends on the text up to that unit only.
    const qsizetype last = ascendingUnits.isEmpty() ? 0 : ascendingUnits.constLast();
    const QStringView text = whole.first(std::clamp<qsizetype>(last + 1, 0, whole.size()));
    const qsizetype prefix = simplePrefix(text);
    QList<qsizetype> result;
    result.reserve(ascendingUnits.size());
    qsizetype wanted = 0;
    while (wanted < ascendingUnits.size() && ascendingUnits.at(wanted) < prefix) {
        result.append(ascendingUnits.at(wanted));
        ++wanted;
    }
    qsizetype index = prefix; // the character being looked at
    if (wanted < ascendingUnits.size()) {
        walkFrom(text, prefix, [&](qsizetype end) {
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
