#pragma once

#include "screenrecorder.h"

#include <QDir>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ProgramSession;
class XvfbSession;

// Films each tutorial topic from the real program on a private display, over
// the fixture history, and writes "<topic>_quobble.mp4". Every topic starts
// from the same history and settings (copied back before each one).
class TutorialRecorder
{
public:
    struct Folders
    {
        QString program;  // the quobble binary
        QString output;   // where the videos go
        QString work;     // raw recordings and the pristine state
        QString dataHome; // XDG_DATA_HOME of the program
        QString configHome;
    };

    TutorialRecorder(XvfbSession &session, const Folders &folders);
    ~TutorialRecorder();

    static QStringList topics();

    // Settings of a user past the introduction, and the fixture history,
    // stored by the program itself from the clipboard.
    void prepare();
    void record(const QString &topic);

private:
    void launch();
    void paste();
    void formatting();
    void search();
    void preview();
    void settings();
    void accessibility();

    // The program running, the editor in front, the recording running and
    // its shot on the editor.
    void beginOverEditor();
    // Opens the history, goes down to `row` and pastes it (with Alt held: as plain text).
    void pasteFromHistory(int row, bool plain);

    void restoreState();
    void startProgram(bool waitUntilReady = true);
    void stopProgram();
    // Shows the fixture editor and waits until it has the focus.
    void startEditor();
    void stopEditor();
    // Starts the screen recording; `pointer`: whether the mouse pointer shows.
    void begin(bool pointer);
    // A new shot from now on (a cut); include() adds what it must show. The
    // regions are worked out when the clip is encoded, so a shot can take in
    // windows that appear later. `zoom`: how much small subjects may be enlarged.
    void shot(double zoom = 1);
    void include(const QRect &subject);
    void finish(const QString &topic);
    // Opens the history window with its shortcut and waits for it.
    QRect showHistory();
    // Hides it with Escape and waits until it is gone.
    void hideHistory();

    XvfbSession &m_session;
    Folders m_folders;
    QSize m_screen{1280, 800};
    std::unique_ptr<ProgramSession> m_program;
    std::unique_ptr<ScreenRecorder> m_recorder;
    struct Shot
    {
        double seconds = 0;
        QRect subject;
        double zoom = 1;
    };
    QList<Shot> m_shots;
    qint64 m_editorPid = -1;
};
