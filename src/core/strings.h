#pragma once

#include <QString>

// User-visible texts, by key, from the string table in the resources.
// The table is loaded once; a missing key reads as the key itself.
namespace Strings {
QString text(const char *key);
} // namespace Strings
