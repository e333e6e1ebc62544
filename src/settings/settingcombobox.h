#pragma once

#include <QComboBox>
#include <functional>

class Settings;

// A pop-up of fixed choices over one key. `read` gives the index of the stored
// value, or -1 for a value that is none of the choices (shown blank and kept);
// `write` stores the choice at an index. Only a choice the user makes writes
// (`activated`), and choosing what is already shown writes nothing. A pop-up
// made without `settings` shows the stored value once and then only writes.
class SettingComboBox : public QComboBox
{
    Q_OBJECT
public:
    SettingComboBox(const QStringList &choices, Settings *settings, const QString &key, std::function<int()> read,
                    std::function<void(int)> write, QWidget *parent = nullptr);

private:
    void show(int index);

    int m_shown = -1;
};
