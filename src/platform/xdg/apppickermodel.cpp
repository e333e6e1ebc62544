/*
 * Holds a name-sorted list of application rows for a Qt list view, built from parsed desktop
 * entries with NoDisplay ones dropped. setEntries swaps in the new rows under a model reset, and
 * data answers each role from the stored row. Icons are resolved on first request through a cache
 * keyed by icon name, which setEntries does not clear.
 */
#include "platform/xdg/apppickermodel.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSize>
#include <QUrl>

#include <algorithm>

void AppPickerModel::setEntries(const QList<DesktopEntry> &entries)
{
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const DesktopEntry &entry : entries) {
        // An entry with an empty Name shows its id instead, so every row has display text.
        if (!entry.noDisplay)
            rows.append({entry.name.isEmpty() ? entry.id : entry.name, entry.icon, entry.filePath});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Natural, case-insensitive order puts "App 2" before "App 10"; stable_sort keeps scan order
    // among equal names.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) { return collator.compare(a.name, b.name) < 0; });

    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int AppPickerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AppPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::ToolTipRole:
        return QDir::toNativeSeparators(row.filePath);
    case Qt::DecorationRole:
        return iconOf(row);
    case Qt::SizeHintRole:
        // Width 0 leaves the width to the view; only the height is fixed.
        return QSize(0, rowHeight);
    case urlRole:
        return QUrl::fromLocalFile(row.filePath);
    default:
        return {};
    }
}

// An Icon key is a theme name or, less often, an absolute file.
QIcon AppPickerModel::iconOf(const Row &row) const
{
    const auto cached = m_icons.constFind(row.iconName);
    if (cached != m_icons.constEnd())
        return *cached;
    QIcon icon;
    if (QDir::isAbsolutePath(row.iconName)) {
        if (QFileInfo::exists(row.iconName))
            icon = QIcon(row.iconName);
    } else if (!row.iconName.isEmpty()) {
        icon = QIcon::fromTheme(row.iconName);
    }
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    // A failed lookup is cached as the fallback icon too, so a missing name is not looked up again
    // on later data calls.
    m_icons.insert(row.iconName, icon);
    return icon;
}
