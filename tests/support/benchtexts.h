#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// Texts for benchmarks: words of the phonetic alphabet, space-separated, cut to a size.
namespace BenchTexts {

inline QString prose(QRandomGenerator &random, qsizetype size)
{
    static const QStringList words{"alpha", "bravo", "charlie", "delta", "echo",   "foxtrot",  "golf",
                                   "hotel", "india", "juliet",  "kilo",  "lima",   "mike",     "november",
                                   "oscar", "papa",  "quebec",  "romeo"};
    QString text;
    text.reserve(size + 16);
    while (text.size() < size)
        text += words.at(random.bounded(int(words.size()))) + u' ';
    text.truncate(size);
    return text;
}

} // namespace BenchTexts
