#pragma once

#include <QList>
#include <QString>

class QWidget;

// One section of a settings pane: a title shown beside its rows (empty for an
// untitled section), the rows top to bottom, and whether a divider follows it.
struct SettingsSection
{
    QString title;
    QList<QWidget *> rows;
    bool bottomDivider = false;
};
