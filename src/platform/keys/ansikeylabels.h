#pragma once

#include <QString>

// What the keys of the ANSI keyboard read under the US layout: "V", "1", ",",
// "F5", "Return". Empty for a key code without a known key.
namespace AnsiKeyLabels {

QString label(int keyCode);

} // namespace AnsiKeyLabels
