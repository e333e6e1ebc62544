#pragma once

#include <QSlider>
#include <functional>

class Settings;

// A horizontal slider over one key. `read` gives the position of the stored value
// (clamped to the range, so a hand-edited value shows at its nearest position and
// stays stored); `write` stores the value of a position the user moves to.
class SettingSlider : public QSlider
{
    Q_OBJECT
public:
    SettingSlider(int minimum, int maximum, Settings &settings, const QString &key, std::function<int()> read,
                  std::function<void(int)> write, QWidget *parent = nullptr);
};
