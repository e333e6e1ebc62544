#pragma once

#include "core/settings.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;

// The settings window's section form as the Ignore and Key Bindings panes use it,
// kept in this one place so that the shell's own form, hint style, bound switch
// and symbol tinting can take its place in one swap: a fixed content width, each
// section's title right-aligned in a column of its own beside the section's rows
// (on the first row's line), an optional divider under a section, and hints in a
// smaller, secondary text that wraps and is never cut.
class StandInForm : public QWidget
{
    Q_OBJECT
public:
    explicit StandInForm(int contentWidth, QWidget *parent = nullptr);

    // rows top to bottom; an empty title leaves the title column blank.
    void addSection(const QString &title, const QList<QWidget *> &rows, bool bottomDivider = false);

    // A hint under a control, as plain text; maxWidth 0 for the row's width.
    static QLabel *hint(const QString &text, int maxWidth = 0);
    // A check box that shows and writes a Boolean setting, and follows its changes.
    static QCheckBox *settingCheckBox(Settings &settings, const SettingKey<bool> &key, const QString &label);
    // A bundled symbol (ResourceNames::Symbol) in the palette's button text colour;
    // a null icon when the symbol is missing.
    static QIcon symbol(QLatin1StringView name, const QPalette &palette, int size = 16);

private:
    QGridLayout *m_grid;
    int m_row = 0;
};
