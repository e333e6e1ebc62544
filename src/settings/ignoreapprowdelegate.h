#pragma once

#include <QStyledItemDelegate>

class ImageCache;

// One ignored application: its icon, then its name over its path in a smaller,
// secondary text, both elided; at least 40 pixels high.
class IgnoreAppRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int minimumRowHeight = 40;
    static constexpr int iconSize = 32;

    // icons: the shared cache of application icons, by the path of the .desktop file.
    explicit IgnoreAppRowDelegate(ImageCache &icons, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    static QFont pathFont(const QFont &base);

    ImageCache &m_icons;
};
