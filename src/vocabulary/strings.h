#pragma once

#include <QString>

// User-visible texts, by key, from the string table in the resources.
// The table is loaded once; a missing key reads as the key itself.
namespace Strings {
QString text(const char *key);

// A text with a count: the table gives the key either one text, or an object
// with a "one" and an "other" form; "%lld" stands for the count.
QString count(const char *key, qint64 n);
} // namespace Strings
