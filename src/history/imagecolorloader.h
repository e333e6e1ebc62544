#pragma once

#include "history/clipboarditemviewmodel.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QUuid>

// Makes the average colour of image entries off the main thread, for the rows
// that show them: a screenshot takes from tens to hundreds of milliseconds to
// decode, which the window must never wait for. The entry's bytes are taken on
// the main thread (a shared copy, nothing is copied), decoded and averaged by a
// worker, and only the colour comes back. A view model that is gone by then
// takes nothing.
class ImageColorLoader : public QObject
{
    Q_OBJECT
public:
    explicit ImageColorLoader(QObject *parent = nullptr);
    ~ImageColorLoader() override;

    // Starts making the colour of an image entry whose colour is not known, once per entry.
    void request(const ClipboardItemViewModelPtr &item);

    // Waits for every colour under way (tests and benchmarks); true when none is left.
    bool waitForIdle(int timeoutMs);

signals:
    // The view model with this id knows its colour now.
    void colorReady(const QUuid &id);

private:
    QThreadPool m_pool;
    QHash<QUuid, std::weak_ptr<ClipboardItemViewModel>> m_pending;
};
