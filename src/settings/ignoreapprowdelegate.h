#pragma once

#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QUrl>
#include <functional>

// The icon of the application whose bundle is at a URL (its .desktop file);
// a null icon when it has none. Looked up once per application and kept.
using AppIconLookup = std::function<QIcon(const QUrl &bundleUrl)>;

// One ignored application: its icon, then its name over its path in a smaller,
// secondary text, both elided; at least 40 pixels high.
class IgnoreAppRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int minimumRowHeight = 40;
    static constexpr int iconSize = 32;

    explicit IgnoreAppRowDelegate(AppIconLookup icons, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QIcon iconFor(const QUrl &url) const;
    static QFont pathFont(const QFont &base);

    AppIconLookup m_icons;
    mutable QHash<QUrl, QIcon> m_cache;
};
