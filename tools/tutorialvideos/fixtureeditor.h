#pragma once

#include <QTextEdit>

// The application the videos paste into: a small rich-text notes window, so
// a pasted entry shows its formatting (or its lack of it).
class FixtureEditor : public QTextEdit
{
    Q_OBJECT
public:
    explicit FixtureEditor(QWidget *parent = nullptr);

    // Run in a process of its own: `<tool> --editor <x> <y> <width> <height>`.
    static bool isEditorMode(int argc, char **argv);
    static int runEditor(int argc, char **argv);
    static QStringList arguments(const QRect &geometry);

protected:
    // A new paragraph starts in the plain format, as in a notes program, so a
    // plain paste after a formatted one looks plain.
    void keyPressEvent(QKeyEvent *event) override;
};
