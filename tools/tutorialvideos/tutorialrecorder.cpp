#include "tutorialrecorder.h"

#include "desktop.h"
#include "fixtureeditor.h"
#include "fixturehistory.h"
#include "framing.h"
#include "programsession.h"

#include "support/xvfbsession.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>

#include <cstdio>

using namespace Desktop;

namespace {

const QSize clipSize(500, 388);
constexpr double maximumSeconds = 15;
// Space around a subject, so a window's edge does not touch the clip's.
constexpr int margin = 16;

// The program's windows (the tray icon's too, left out by size).
Match program() { return ofClass(QStringLiteral("^Quobble$")); }
Match editor() { return named(QStringLiteral("^Notes$")); }

// Where the fixture editor stands: behind the history window, which opens in
// the middle of the screen, so one region shows both.
const QRect editorGeometry(380, 220, 520, 340);
// A calm slate blue behind the windows.
constexpr quint32 desktopColour = 0x3b4a5e;
// Where the pointer waits while a video is about keys.
const QPoint pointerAway(1270, 10);

// The top of a window, as wide as the window and as high as the clip's aspect allows.
QRect topOf(const QRect &window)
{
    return QRect(window.x(), window.y(), window.width(), window.width() * clipSize.height() / clipSize.width());
}

// Where the program's windows are now (a window may still grow after it shows).
QRect programWindows() { return united(windows(program())); }

QString selfPath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir())
            copyFolder(entry.filePath(), target);
        else if (!QFile::copy(entry.filePath(), target))
            throw DesktopError{QStringLiteral("cannot copy %1 to %2").arg(entry.filePath(), target)};
    }
}

void check(bool ok, const QString &error)
{
    if (!ok)
        throw DesktopError{error};
}

} // namespace

TutorialRecorder::TutorialRecorder(XvfbSession &session, const Folders &folders)
    : m_session(session)
    , m_folders(folders)
{
}

TutorialRecorder::~TutorialRecorder()
{
    stopProgram();
    stopEditor();
}

QStringList TutorialRecorder::topics()
{
    return {QStringLiteral("launch"),  QStringLiteral("paste"),    QStringLiteral("formatting"),
            QStringLiteral("search"),  QStringLiteral("preview"),  QStringLiteral("settings"),
            QStringLiteral("accessibility")};
}

void TutorialRecorder::prepare()
{
    paintBackground(m_session.display(), desktopColour);
    {
        // A user past the introduction: no Getting Started at start, a history
        // kept from one start to the next, no sounds (there is no audio device),
        // the default shortcuts and look.
        QSettings ini(m_folders.configHome + QStringLiteral("/Quobble/Quobble.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("firstLaunch"), false);
        ini.setValue(QStringLiteral("persistHistory"), true);
        ini.setValue(QStringLiteral("soundEffectsEnabled"), false);
        ini.sync();
        check(ini.status() == QSettings::NoError, QStringLiteral("cannot write the settings"));
    }
    check(FixtureHistory::installApps(m_folders.dataHome), QStringLiteral("cannot write the fixture applications"));
    startProgram();
    // Each entry is copied while a window of its application is active: the
    // program takes the source application from the active window.
    QHash<QString, pid_t> windows;
    for (const FixtureHistory::App &app : FixtureHistory::apps())
        windows.insert(app.wmClass, m_session.startWindow(app.wmClass, app.wmClass.toLower()));
    // All shown first: a window that maps later takes the focus.
    for (const FixtureHistory::App &app : FixtureHistory::apps())
        waitForWindows(ofClass(QLatin1Char('^') + app.wmClass + QLatin1Char('$')), 1);
    for (const FixtureHistory::Entry &entry : FixtureHistory::entries()) {
        activate(ofClass(QLatin1Char('^') + entry.wmClass + QLatin1Char('$')));
        check(m_session.startClipboardOwner(entry.targets) > 0, QStringLiteral("cannot start a clipboard owner"));
        QString error;
        check(m_program->waitForLine(QRegularExpression(QStringLiteral("^stored n=")), 20000, &error), error);
    }
    for (const pid_t pid : std::as_const(windows))
        m_session.stop(pid);
    stopProgram();
    copyFolder(m_folders.dataHome, m_folders.work + QStringLiteral("/pristine/data"));
    copyFolder(m_folders.configHome, m_folders.work + QStringLiteral("/pristine/config"));
}

void TutorialRecorder::record(const QString &topic)
{
    restoreState();
    m_shots.clear();
    const QHash<QString, void (TutorialRecorder::*)()> storyboards{
        {QStringLiteral("launch"), &TutorialRecorder::launch},
        {QStringLiteral("paste"), &TutorialRecorder::paste},
        {QStringLiteral("formatting"), &TutorialRecorder::formatting},
        {QStringLiteral("search"), &TutorialRecorder::search},
        {QStringLiteral("preview"), &TutorialRecorder::preview},
        {QStringLiteral("settings"), &TutorialRecorder::settings},
        {QStringLiteral("accessibility"), &TutorialRecorder::accessibility}};
    try {
        (this->*storyboards.value(topic))();
    } catch (DesktopError &failure) {
        const QString picture = QDir::tempPath() + QStringLiteral("/tutorial_videos-%1-failure.png").arg(topic);
        screenshot(m_session.display(), picture);
        failure.message += QStringLiteral(" (the screen then: %1)").arg(picture);
        throw;
    }
    finish(topic);
    stopProgram();
    stopEditor();
}

// The program starts; its icon comes into the tray; its shortcut opens the history.
void TutorialRecorder::launch()
{
    moveTo(pointerAway);
    begin(false);
    // The tray sits at the right end of icewm's task bar, left of the clock.
    shot(2);
    include(QRect(m_screen.width() - 200, m_screen.height() - 60, 200, 60));
    pause(1000);
    startProgram();
    pause(3500);
    shot();
    include(showHistory());
    pause(4000);
    include(programWindows());
    hideHistory();
    pause(400);
}

// Down, then Return: the entry arrives in the editor.
void TutorialRecorder::paste()
{
    beginOverEditor();
    pause(1200);
    pasteFromHistory(FixtureHistory::thanksRow, false);
    pause(3000);
}

// The rich entry pasted as it is, then again with Alt held: plain text.
void TutorialRecorder::formatting()
{
    beginOverEditor();
    pause(1000);
    pasteFromHistory(FixtureHistory::reportRow, false);
    pause(1800);
    key(QStringLiteral("Return"));
    pause(600);
    // The pasted entry is on top now.
    pasteFromHistory(0, true);
    pause(3000);
}

void TutorialRecorder::beginOverEditor()
{
    startProgram();
    startEditor();
    moveTo(pointerAway);
    begin(false);
    shot();
    include(windows(editor()).value(0));
}

void TutorialRecorder::pasteFromHistory(int row, bool plain)
{
    include(showHistory());
    pause(1300);
    for (int step = 0; step < row; ++step) {
        key(QStringLiteral("Down"));
        pause(800);
    }
    include(programWindows());
    if (plain) {
        keyDown(QStringLiteral("Alt_L"));
        pause(700);
    }
    key(QStringLiteral("Return"));
    if (plain)
        keyUp(QStringLiteral("Alt_L"));
    waitForWindows(program(), 0);
}

// Typing filters the list.
void TutorialRecorder::search()
{
    startProgram();
    moveTo(pointerAway);
    const QRect history = showHistory();
    begin(false);
    include(history);
    pause(1500);
    type(QStringLiteral("meet"), 260);
    pause(2200);
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"), QStringLiteral("BackSpace"),
             QStringLiteral("BackSpace"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace")});
    pause(600);
    type(QStringLiteral("friday"), 220);
    pause(3000);
    include(programWindows());
}

// The preview beside the history: a colour, JSON and an image.
void TutorialRecorder::preview()
{
    startProgram();
    moveTo(pointerAway);
    const QRect history = showHistory();
    begin(false);
    include(history);
    pause(1200);
    key(QStringLiteral("ctrl+p"));
    pause(1200);
    include(programWindows());
    for (int row = 0; row < FixtureHistory::colourRow; ++row) {
        key(QStringLiteral("Down"));
        pause(row + 1 == FixtureHistory::colourRow ? 2000 : 500);
        include(programWindows());
    }
    for (int step = 0; step < 2; ++step) {
        key(QStringLiteral("Down"));
        pause(2200);
        include(programWindows());
    }
}

// Ctrl+Comma opens the settings; a click on each pane.
void TutorialRecorder::settings()
{
    startProgram();
    moveTo(pointerAway);
    const QRect history = showHistory();
    begin(true);
    include(history);
    pause(1500);
    key(QStringLiteral("ctrl+comma"));
    const QRect window = waitForWindows(program(), 1).constFirst();
    const QRect client = windows(program(), Frames::Left).constFirst();
    shot();
    // The top of the window: the pane buttons and the first settings.
    include(topOf(window));
    pause(1500);
    // The pane buttons after General, left to right, centred in the window's tool bar.
    for (const int offset : {-92, -23, 64, 158}) {
        click(QPoint(client.center().x() + offset, client.y() + 33));
        pause(1700);
    }
}

// The Getting Started window's last page: the check turns green.
void TutorialRecorder::accessibility()
{
    {
        QSettings ini(m_folders.configHome + QStringLiteral("/Quobble/Quobble.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("firstLaunch"), true);
    }
    startProgram(false);
    const QRect window = waitForWindows(program(), 1).constFirst();
    const QRect client = windows(program(), Frames::Left).constFirst();
    // Continue sits right of the middle of the navigation row at the bottom.
    const QPoint next(client.center().x() + 58, client.bottom() - 35);
    moveTo(next);
    for (int page = 0; page < 7; ++page) {
        click(next);
        pause(400);
    }
    moveTo(QPoint(client.center().x() + 120, client.y() + 170));
    pause(800);
    begin(true);
    shot();
    // Title, descriptions, the button and its check at their own size.
    include(QRect(client.center().x() - clipSize.width() / 2 + margin, window.y(), clipSize.width() - 2 * margin,
                  clipSize.height() - 2 * margin));
    pause(1500);
    const QPoint button(client.center().x() - 14, client.y() + 107);
    for (int step = 1; step <= 10; ++step) {
        moveTo(QPoint(client.center().x() + 120, client.y() + 170)
               + (button - QPoint(client.center().x() + 120, client.y() + 170)) * step / 10);
        pause(60);
    }
    pause(500);
    click(button);
    pause(3500);
}

void TutorialRecorder::restoreState()
{
    copyFolder(m_folders.work + QStringLiteral("/pristine/data"), m_folders.dataHome);
    copyFolder(m_folders.work + QStringLiteral("/pristine/config"), m_folders.configHome);
}

void TutorialRecorder::startProgram(bool waitUntilReady)
{
    m_program = std::make_unique<ProgramSession>(m_folders.program);
    QString error;
    check(m_program->start(waitUntilReady, &error), error);
}

void TutorialRecorder::stopProgram()
{
    if (m_program)
        m_program->stop();
    m_program.reset();
}

void TutorialRecorder::startEditor()
{
    m_editorPid = m_session.start(QStringList{selfPath()} + FixtureEditor::arguments(editorGeometry));
    check(m_editorPid > 0, QStringLiteral("cannot start the editor"));
    waitForWindows(editor(), 1);
    activate(editor());
}

void TutorialRecorder::stopEditor()
{
    if (m_editorPid > 0)
        m_session.stop(m_editorPid);
    m_editorPid = -1;
}

void TutorialRecorder::begin(bool pointer)
{
    // Again: a program may have cleared the desktop meanwhile.
    paintBackground(m_session.display(), desktopColour);
    m_recorder = std::make_unique<ScreenRecorder>(m_session.display(), m_screen,
                                                  m_folders.work + QStringLiteral("/raw.mkv"), pointer);
    QString error;
    check(m_recorder->start(&error), error);
}

void TutorialRecorder::shot(double zoom)
{
    m_shots.append({m_recorder ? m_recorder->seconds() : 0, QRect(), zoom});
}

void TutorialRecorder::include(const QRect &subject)
{
    if (m_shots.isEmpty())
        shot();
    m_shots.last().subject |= subject;
}

void TutorialRecorder::finish(const QString &topic)
{
    QString error;
    const double seconds = m_recorder->seconds();
    check(m_recorder->stop(&error), error);
    if (seconds > maximumSeconds)
        std::fprintf(stderr, "%s: %.1f s recorded, the clip keeps the first %.0f s\n", qPrintable(topic), seconds,
                     maximumSeconds);
    // A shot that never got a subject shows what the one before it showed.
    ScreenRecorder::Clip clip{clipSize, maximumSeconds, {}};
    QRect subject(QPoint(0, 0), m_screen);
    for (const Shot &shot : std::as_const(m_shots)) {
        if (shot.subject.isValid())
            subject = shot.subject;
        clip.shots.append({shot.seconds, Framing::fit(subject, m_screen, clipSize, margin, shot.zoom)});
    }
    const QString path = m_folders.output + QStringLiteral("/%1_quobble.mp4").arg(topic);
    check(m_recorder->encode(clip, path, &error), error);
    m_recorder.reset();
}

QRect TutorialRecorder::showHistory()
{
    key(QStringLiteral("super+shift+v"));
    return united(waitForWindows(program(), 1));
}

void TutorialRecorder::hideHistory()
{
    key(QStringLiteral("Escape"));
    waitForWindows(program(), 0);
}
