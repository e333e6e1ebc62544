#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// What the search reads of an element: the text it matches, the source
// application's name (the fallback match) and the date results are ordered by.
// Read on the main thread only; the search works on copies of these values.
class Searchable
{
public:
    virtual ~Searchable() = default;

    virtual QString text() const = 0;
    virtual std::optional<QString> sourceAppName() const = 0;
    virtual QDateTime creationDate() const = 0;
};
