#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

class QSocketNotifier;

// The CLIPBOARD selection read on an X connection of the program's own, beside the
// GUI: requests go out and the answers are taken as they arrive (a socket notifier),
// so the thread never waits for the program that owns the clipboard.
//
// One change is read at a time, one request after the other: the target list
// (TARGETS, every atom name asked for at once), then the bytes of the targets the
// caller names, large ones through INCR. The caller is told through its callbacks;
// a change that cannot be read is given up with one line and `gaveUp`:
// - no answer for deadlineMs;
// - no answer for stallMs while a newer change waits (an owner that stopped or died
//   mid-transfer); an owner that keeps answering is read to the end;
// - more bytes than the size limit.
// A change given up or dropped never yields part of its bytes, and the answers that
// still come for it are discarded: requests go out from a requestor window that is
// retired with the change, and only answers to the current window, property and
// target count.
class X11ClipboardReader : public QObject
{
    Q_OBJECT
public:
    using Bytes = std::optional<QByteArray>;
    using ReadBytes = QHash<QString, Bytes>; // target → its bytes; none: refused
    using TargetsHandler = std::function<void(const QStringList &targets)>;
    using BytesHandler = std::function<void(const ReadBytes &bytes)>;

    static constexpr int deadlineMs = 1000;
    static constexpr int stallMs = 100;

    X11ClipboardReader(const QByteArray &displayName, qint64 sizeLimit, QObject *parent = nullptr);
    ~X11ClipboardReader() override;

    // Whether the display could be opened; without it nothing is ever read.
    bool isAvailable() const { return m_connection != nullptr; }
    bool isBusy() const { return m_phase != Phase::idle; }

    // Starts on a new change, dropping whatever was in progress: the targets the
    // current owner offers, in its order; none when there is no owner or it refuses.
    void listTargets(TargetsHandler done);
    // Reads, for the change being read, the bytes of each target in turn.
    void readTargets(const QStringList &targets, BytesHandler done);
    // A newer change waits: from now on an owner silent for stallMs gives this change up.
    void setNewerChangeWaiting();
    // Drops the change being read, without a line or a signal.
    void drop();

signals:
    void gaveUp();

private:
    enum class Phase { idle, listing, naming, named, reading };
    enum class Stage { none, converting, fetching, incremental };
    struct Transfer
    {
        quint32 target = 0;
        quint32 property = 0;
        Stage stage = Stage::none;
        QList<unsigned> replies;      // the pieces of the property asked for, in order
        bool newValueWaiting = false; // a chunk announced while a read was in flight
        qsizetype propertyBytes = 0;  // read of the property so far
        int format = 8;
        QByteArray data;
    };

    quint32 createWindow();
    void retireWindow();
    void destroyRetiredWindows();
    quint32 atomOf(const QString &name) const;

    void readAvailable();
    bool pollReplies(const QElapsedTimer &turn);
    bool pollNameReplies(const QElapsedTimer &turn);
    void handle(const xcb_generic_event_t *event);
    void startTransfer(quint32 target);
    void requestProperty();
    void requestPiece(quint32 offsetWords, qint64 words);
    void propertyArrived(const xcb_get_property_reply_t *reply);
    void finishTransfer(Bytes bytes);
    void nameTargets(const Bytes &list);
    void finishListing();
    void readNext();

    void answered();
    void armAnswerTimer();
    void answerTimedOut();
    void giveUp(const QString &line);
    void abandon();
    qint64 room() const;
    QString tooLargeLine() const;

    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_root = 0;
    quint32 m_window = 0;
    quint32 m_clipboardAtom = 0;
    quint32 m_targetsAtom = 0;
    quint32 m_incrAtom = 0;
    quint32 m_propertyAtom = 0;
    const qint64 m_sizeLimit;

    Phase m_phase = Phase::idle;
    Transfer m_transfer;
    TargetsHandler m_targetsDone;
    BytesHandler m_bytesDone;

    QList<quint32> m_offered;                         // the change's target atoms, in order
    QList<std::pair<quint32, unsigned>> m_nameReplies; // atom → its name request in flight
    QHash<quint32, QString> m_atomNames;               // atoms never change their names
    QHash<QString, quint32> m_targetAtoms;             // the change's targets by name

    QStringList m_queue;
    qsizetype m_next = 0;
    ReadBytes m_read;
    qint64 m_bytesRead = 0;

    QTimer m_drainTimer;
    QTimer m_answerTimer;
    QElapsedTimer m_lastAnswer;
    bool m_newerWaiting = false;

    QList<std::pair<quint32, QElapsedTimer>> m_retired;
    QTimer m_retireTimer;
};
