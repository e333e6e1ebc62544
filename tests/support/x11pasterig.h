#pragma once

#include "support/capturecollaborators.h"

#include "core/permissionsmanager.h"
#include "core/windowhiding.h"
#include "platform/memory/scriptedalertpresenter.h"
#include "platform/x11/x11pasteboard.h"
#include "platform/x11/x11pastetarget.h"
#include "platform/x11/xkbkeyboardlayoutsource.h"
#include "platform/x11/xkbkeycodemapper.h"
#include "platform/x11/xtesteventposter.h"
#include "platform/x11/xtesteventpostingaccess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <memory>

// Stands in for the window manager: hides the program's history window.
struct HistoryHider : WindowHiding
{
    void hideAppWindow() override
    {
        // The window manager records the active window at every hide.
        if (recorder)
            recorder->recordActiveWindow();
        if (hides && window)
            window->hide();
    }
    QWidget *window = nullptr;
    bool hides = true;
    PasteTarget *recorder = nullptr;
};

// Forwards to the real poster and remembers what it was given.
struct RecordingPoster : EventPoster
{
    explicit RecordingPoster(EventPoster &inner) : inner(inner) {}
    void post(const KeyboardEvent &event) override
    {
        events.append(event);
        inner.post(event);
    }
    EventPoster &inner;
    QList<KeyboardEvent> events;
};

// The program's paste over the real X11 layer: the clipboard of the
// application's display, and the permission, layout, poster and paste target
// of a given display. The window manager is played by a hider of the rig's own
// history window. Needs a QApplication on X11.
struct X11PasteRig : MemoryCapturePlatform, CaptureCollaborators
{
    explicit X11PasteRig(const QByteArray &display)
        : CaptureCollaborators(workspace, backend, std::make_unique<MemoryModelContext>())
        , pasteboard(*QGuiApplication::clipboard())
        , access(display, alerts)
        , permissions(access, alerts, workspace, requests)
        , mapper(display)
        , layouts(display)
        , xtest(display)
        , poster(xtest)
        , target(display)
    {
        history.setWindowTitle(QStringLiteral("history"));
        history.resize(300, 200);
        hider.window = &history;
        PasteServices services;
        services.windowHiding = &hider;
        services.keyCodeMapper = &mapper;
        services.layoutSource = &layouts;
        services.eventPoster = &poster;
        services.pasteTarget = &target;
        manager = makeManager(permissions, pasteboard, services);
    }

    X11Pasteboard pasteboard;
    ScriptedAlertPresenter alerts;
    XTestEventPostingAccess access;
    PermissionRequestState requests;
    PermissionsManager permissions;
    XkbKeyCodeMapper mapper;
    XkbKeyboardLayoutSource layouts;
    XTestEventPoster xtest;
    RecordingPoster poster;
    X11PasteTarget target;
    HistoryHider hider;
    QWidget history;
    std::unique_ptr<ClipboardManager> manager;
};
