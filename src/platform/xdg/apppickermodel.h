#pragma once

#include "platform/xdg/desktopentries.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QList>

// The installed applications a picker offers, sorted by name: the name as the
// display text, the icon from the icon theme (looked up when a row is first
// drawn, then kept), the .desktop file's URL under urlRole.
class AppPickerModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int urlRole = Qt::UserRole + 1;
    static constexpr int rowHeight = 40;

    using QAbstractListModel::QAbstractListModel;

    // Replaces the rows with the entries that are shown in menus (not NoDisplay).
    void setEntries(const QList<DesktopEntry> &entries);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        QString name;
        QString iconName;
        QString filePath;
    };
    QIcon iconOf(const Row &row) const;

    QList<Row> m_rows;
    mutable QHash<QString, QIcon> m_icons; // by icon name
};
