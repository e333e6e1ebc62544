#pragma once

// Store files as a test sees them: their bytes and modes, and a store damaged the
// way a bad disk block leaves it.

#include "platform/qt/sqlitemodelcontext.h"
#include "vocabulary/diagnostics.h"
#include "vocabulary/pasteboardtype.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace StoreFiles {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline int fileMode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

inline ClipboardItemPtr textEntry(const QByteArray &text)
{
    return std::make_shared<ClipboardItem>(ItemData{{PasteboardType::utf8PlainText, text}}, std::nullopt, std::nullopt,
                                           QDateTime::currentDateTimeUtc());
}

// A store of 300 short entries with 3000 bytes of junk over its sixth page. With a
// journal, one more entry waits in the -wal, as a killed program leaves it.
inline void writeDamagedStore(const QString &path, bool withJournal)
{
    // Quiet: a line per entry released.
    const diagnostics::Sink previous = diagnostics::setSink([](const QString &) {});
    {
        auto opened = SqliteModelContext::open(path);
        if (!opened)
            qFatal("could not create the store: %s", qPrintable(opened.error()));
        for (int i = 0; i < 300; ++i)
            opened.value()->insert(textEntry(QByteArray("entry ") + QByteArray::number(i)));
    }
    if (withJournal) {
        // Copied while the store is open, before its close moves the journal into the file.
        auto opened = SqliteModelContext::open(path);
        if (!opened)
            qFatal("could not reopen the store: %s", qPrintable(opened.error()));
        opened.value()->insert(textEntry("waiting"));
        const QString journal = path + QStringLiteral("-wal");
        const QByteArray main = fileBytes(path);
        const QByteArray waiting = fileBytes(journal);
        opened.value().reset();
        for (const auto &[file, bytes] : {std::pair{path, main}, std::pair{journal, waiting}}) {
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
                qFatal("could not write %s", qPrintable(file));
        }
        QFile::remove(path + QStringLiteral("-shm"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(20580)
        || file.write(QByteArray("\xde\xad\xbe\xef").repeated(750)) != 3000)
        qFatal("could not damage the store");
    diagnostics::setSink(previous);
}

} // namespace StoreFiles
