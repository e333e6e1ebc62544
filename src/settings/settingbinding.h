#pragma once

#include <QString>
#include <functional>

class QObject;
class Settings;

// A control's view of one settings key: `show` runs now and again after every
// write of that key made anywhere (another window, a hand-edited value read at
// start), for as long as `control` lives. `show` sets the control with its
// signals blocked, so showing a value never writes it back.
namespace SettingBinding {
void follow(Settings &settings, const QString &key, QObject *control, const std::function<void()> &show);
} // namespace SettingBinding
