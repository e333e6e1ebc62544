/*
 * A QTextEdit that serves as the notes application the videos paste into, run in a separate
 * process of the same binary. arguments() builds that process's command line, isEditorMode
 * recognises it, and runEditor creates the application, names it after FixtureHistory::notesClass
 * and shows the window at the given geometry with keyboard focus. Each window starts with one
 * heading line and the cursor at its end.
 */
#include "fixtureeditor.h"

#include "fixturehistory.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRect>

#include <cstring>

namespace {
const char editorSwitch[] = "--editor";
}

FixtureEditor::FixtureEditor(QWidget *parent)
    : QTextEdit(parent)
{
    setWindowTitle(QStringLiteral("Notes"));
    QFont font = this->font();
    font.setPointSize(13);
    setFont(font);
    document()->setDocumentMargin(12);
    setPlainText(QStringLiteral("Notes for Friday\n"));
    moveCursor(QTextCursor::End);
}

void FixtureEditor::keyPressEvent(QKeyEvent *event)
{
    // The base class handles the key first, so a new paragraph exists before the format is reset;
    // resetting it to the widget's font alone drops bold, italics and colour left from a formatted
    // paste.
    QTextEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QTextCharFormat plain;
        plain.setFont(font());
        setCurrentCharFormat(plain);
    }
}

bool FixtureEditor::isEditorMode(int argc, char **argv)
{
    // Exactly six: the program, the switch and the four numbers that arguments() appends after it.
    return argc == 6 && std::strcmp(argv[1], editorSwitch) == 0;
}

int FixtureEditor::runEditor(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The class of its window, which the fixture's Notes application names.
    QApplication::setApplicationName(QString::fromLatin1(FixtureHistory::notesClass));
    FixtureEditor editor;
    // std::atoi gives 0 for text that is not a number.
    editor.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    return app.exec();
}

QStringList FixtureEditor::arguments(const QRect &geometry)
{
    return {QString::fromLatin1(editorSwitch), QString::number(geometry.x()), QString::number(geometry.y()),
            QString::number(geometry.width()), QString::number(geometry.height())};
}
