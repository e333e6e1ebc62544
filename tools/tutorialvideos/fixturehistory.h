#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The entries the videos show, oldest first (the history lists them newest
// first): plain texts, a rich text, a colour, JSON, a link and an image, each
// copied in one of a few made-up applications, so rows show their icons.
namespace FixtureHistory {

using Targets = QList<std::pair<QString, QByteArray>>;

struct App
{
    QString id;      // desktop file id without ".desktop"
    QString name;
    QString wmClass; // the class of its windows (StartupWMClass)
    quint32 colour;  // of its icon
    QString glyph;   // drawn on its icon
};

struct Entry
{
    QString wmClass; // the application it is copied in
    Targets targets;
};

QList<App> apps();
QList<Entry> entries();

// Writes each application's desktop entry and icon under `dataHome`.
bool installApps(const QString &dataHome);

// The class of the notes editor's windows (the editor sets it).
inline constexpr char notesClass[] = "FixtureNotes";

// Places of entries in the history window, counted from the top (0).
inline constexpr int thanksRow = 1;
inline constexpr int reportRow = 2;
inline constexpr int colourRow = 3;

} // namespace FixtureHistory
