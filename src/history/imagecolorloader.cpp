#include "history/imagecolorloader.h"

#include <QCoreApplication>
#include <QtConcurrent>

ImageColorLoader::ImageColorLoader(QObject *parent) : QObject(parent)
{
    // Two at a time: enough to keep up with scrolling, and the search keeps its share.
    m_pool.setMaxThreadCount(2);
}

ImageColorLoader::~ImageColorLoader()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void ImageColorLoader::request(const ClipboardItemViewModelPtr &item)
{
    if (!item || item->knownImageColor() || m_pending.contains(item->id()))
        return;
    if (!item->isImage()) {
        item->setImageColor(std::nullopt);
        return;
    }
    const QUuid id = item->id();
    m_pending.insert(id, item);
    // The representations are read here, on the main thread; the worker gets its own copy.
    const ItemData data = item->item()->data();
    QtConcurrent::run(&m_pool, [data] {
        const std::optional<ClipboardItemViewModel::Image> preview = ClipboardItemViewModel::previewImageOf(data);
        return preview ? ClipboardItemViewModel::averageColorOf(preview->pixels) : std::nullopt;
    }).then(this, [this, id](const std::optional<QColor> &color) {
        const std::shared_ptr<ClipboardItemViewModel> viewModel = m_pending.take(id).lock();
        if (!viewModel)
            return;
        viewModel->setImageColor(color);
        emit colorReady(id);
    });
}

bool ImageColorLoader::waitForIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_pending.isEmpty() && !deadline.hasExpired()) {
        m_pool.waitForDone(int(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents();
    }
    return m_pending.isEmpty();
}
