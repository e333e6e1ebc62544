#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The files the program ships beside its binary instead of inside it: the
// tutorial videos and the acknowledgements. An external viewer cannot open a
// resource path, and videos would bloat the binary. A name is looked up in each
// folder in turn; the first folder that has it as a file wins.
class BundleResources
{
public:
    explicit BundleResources(QStringList folders);

    // The shared data folder of the program (<prefix>/share/quobble beside
    // <prefix>/bin; the build tree mirrors it), then the application data folders.
    static QStringList standardFolders();

    QStringList folders() const { return m_folders; }

    // The path of "<name>.<extension>", or none when no folder has it.
    std::optional<QString> path(QStringView name, QStringView extension) const;

private:
    QStringList m_folders;
};
