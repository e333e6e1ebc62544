#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

class Workspace;

// Application icons already looked up, by file-system path. The container
// builds one and hands it to every view that shows application icons. The
// icons are few (one per source application) and small, so nothing is evicted.
class ImageCache
{
public:
    explicit ImageCache(Workspace &workspace);
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    // The icon of the file at `path`, asked of the workspace the first time only; never null.
    QIcon icon(const QString &path);

    qsizetype size() const { return m_cache.size(); }

private:
    Workspace &m_workspace;
    QHash<QString, QIcon> m_cache;
};
