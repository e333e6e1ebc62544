#pragma once

// Stand-ins for what the preview works with: a clipboard manager over an
// in-memory pasteboard, the window manager's two roles, a fixed locale and zone.

#include "core/clipboardmanaging.h"
#include "history/clipboardviewmodel.h"
#include "platform/inprocess/memorypasteboard.h"
#include "preview/previewopening.h"
#include "preview/settingswindowopening.h"
#include "preview/snipwise/colordetector.h"
#include "preview/snipwise/datedetector.h"
#include "preview/snipwise/jsondetector.h"
#include "vocabulary/pasteboardtype.h"

#include <QCoreApplication>
#include <QList>
#include <QTest>
#include <QString>
#include <QtMessageHandler>

namespace PreviewFixture {

class BoardClipboard : public ClipboardManaging
{
public:
    void copyToPasteboard(const ClipboardItemPtr &, bool) override { ++copies; }
    void paste() override { ++pastes; }
    Pasteboard &pasteboard() override { return board; }

    // The board's one item as "type=bytes" pairs, in order.
    QStringList content()
    {
        QStringList pairs;
        for (int item = 0; item < board.itemCount(); ++item) {
            for (const QString &type : board.itemTypes(item))
                pairs << type + u'=' + QString::fromUtf8(board.dataForType(item, type).value_or("<none>"));
        }
        return pairs;
    }

    MemoryPasteboard board;
    int copies = 0;
    int pastes = 0;
};

// The window manager as the preview sees it.
class WindowRoles : public PreviewOpening, public SettingsWindowOpening
{
public:
    bool isAppWindowVisible() const override { return appWindowVisible; }
    void showPreviewWindow() override { ++previewShows; }
    void showSettingsWindow(bool showAppearance) override { settingsRequests << showAppearance; }

    bool appWindowVisible = true;
    int previewShows = 0;
    QList<bool> settingsRequests;
};

inline DateDetector::LocaleSource fixedLocale(const QString &localeName, const QByteArray &zone)
{
    return [=] { return DateDetector::LocaleSettings{localeName, zone}; };
}

// The three recognisers of the program, dates read in the given locale and zone.
inline std::vector<std::unique_ptr<SnipwiseDetectable>> allDetectors(const DateDetector::LocaleSource &locale)
{
    std::vector<std::unique_ptr<SnipwiseDetectable>> list;
    list.push_back(std::make_unique<DateDetector>(locale));
    list.push_back(std::make_unique<ColorDetector>());
    list.push_back(std::make_unique<JsonDetector>());
    return list;
}

// The list model's first search delivers after it is built and selects the first
// entry; a test selects only after that, or the delivery would undo its choice.
inline void waitForFirstResults(ClipboardViewModel &model)
{
    (void)QTest::qWaitFor([&] { return model.filteredItems().size() == model.items().size(); });
    QCoreApplication::processEvents();
}

// Offscreen windows print a line for every opacity step of a slide, and for every raise.
inline void dropOpacityWarnings()
{
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (message.contains(QLatin1String("does not support setting window opacity"))
            || message.contains(QLatin1String("does not support raise()")))
            return;
        if (previous)
            previous(type, context, message);
    });
}

} // namespace PreviewFixture
