/*
 * A focusable field that shows the shortcut the registrar holds for one hot-key name and, while
 * recording, turns the next key press that is not a modifier into a new shortcut. A left click or
 * Space/Return starts a recording through startRecording, which suspends the registrar's hot keys
 * and on X11 grabs the keyboard. Every exit (a finished chord, bare Escape, focus loss, hiding,
 * disabling, destruction) goes through stopRecording, which undoes both exactly once using the
 * m_suspended and m_grabbed flags. A finished chord goes to store, which asks the registrar to set
 * it, turns the outcome into message(), and emits shortcutChanged only for an accepted change.
 */
#include "settings/shortcutrecorder.h"

#include "platform/shortcutkeyreader.h"
#include "settings/settingscontainer.h"
#include "settings/tintedsymbol.h"
#include "vocabulary/resourcenames.h"
#include "vocabulary/strings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QWindow>

namespace {

// Left inset of the text, and its right inset as well whenever the clear button is hidden.
constexpr int textPadding = 8;
// Side of the square clear button, and also the least content height sizeHint allows.
constexpr int clearSize = 18;
// Content width handed to the style in sizeHint; the style adds the line-edit frame around it.
constexpr int preferredWidth = 168;

} // namespace

ShortcutRecorder::ShortcutRecorder(const QString &name, HotKeyRegistrar &hotKeys, const ShortcutKeyReader &keys,
                                   QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_hotKeys(hotKeys)
    , m_keys(keys)
    , m_clear(new QToolButton(this))
{
    // Strong focus lets both Tab and a click give the field focus, which it needs to receive key
    // events at all.
    setFocusPolicy(Qt::StrongFocus);
    // With input methods off, presses arrive as plain key events rather than being composed into
    // text first.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(titleOf(name));
    setAccessibleDescription(Strings::text("shortcut_recorder_record"));
    setToolTip(Strings::text("shortcut_recorder_record"));

    // Taking no focus, a click on it never ends a recording as a focus change.
    m_clear->setObjectName(QStringLiteral("ShortcutRecorderClearButton"));
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setFixedSize(clearSize, clearSize);
    m_clear->setIconSize(QSize(14, 14));
    m_clear->setToolTip(Strings::text("shortcut_recorder_clear"));
    m_clear->setAccessibleName(Strings::text("shortcut_recorder_clear"));
    // clear ends any recording before storing none, so a click during a recording also resumes the
    // hot keys.
    connect(m_clear, &QToolButton::clicked, this, &ShortcutRecorder::clear);
    // Sets the icon and shows the button only if the name already has a shortcut.
    updateClearButton();
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Destroyed mid-recording, this still releases a grab and resumes the hot keys; otherwise the
    // guard in stopRecording makes it a no-op.
    stopRecording();
}

QString ShortcutRecorder::text() const
{
    // While recording with nothing held (m_heldModifiers 0) the prompt shows; otherwise the held
    // modifiers. Outside a recording the registrar is asked on every call, so the field always
    // shows what it holds now.
    if (m_recording)
        return m_heldModifiers ? m_hotKeys.describeModifiers(m_heldModifiers) : Strings::text("shortcut_recorder_prompt");
    const std::optional<HotKeyRegistrar::Shortcut> shortcut = m_hotKeys.shortcut(m_name);
    return shortcut ? m_hotKeys.describe(*shortcut) : Strings::text("shortcut_recorder_none");
}

void ShortcutRecorder::startRecording()
{
    // A second start while already recording is ignored, so the suspend and the grab happen at
    // most once per recording.
    if (m_recording || !isEnabled())
        return;
    // Focus is needed for the key events to arrive here, and so that losing it later cancels the
    // recording.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_recording = true;
    m_heldModifiers = 0;
    // Clears a refusal left by the previous attempt.
    setMessage(QString());
    // Otherwise the current shortcut, pressed here, would act instead of being recorded.
    m_hotKeys.setSuspended(true);
    // Remembered so that stopRecording resumes only what this recorder suspended.
    m_suspended = true;
    // While a client holds the keyboard no passive grab fires, so chords another
    // program (the window manager) holds reach the recorder too, and can be
    // refused by name. Only X11 has such grabs.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        grabKeyboard();
        // Remembered so that releaseKeyboard follows only an actual grab.
        m_grabbed = true;
    }
    // Hides the clear button for the length of the recording.
    updateClearButton();
    update();
    emit recordingChanged(true);
}

void ShortcutRecorder::cancelRecording()
{
    stopRecording();
}

// Every way out ends here, once: the user must never be left without hot keys.
void ShortcutRecorder::stopRecording()
{
    // The guard makes repeated exits harmless, e.g. a hide followed by the destructor, or a
    // focus-out after finish.
    if (!m_recording)
        return;
    // Cleared before anything is released, so any call back into stopRecording during the release
    // returns at the guard.
    m_recording = false;
    m_heldModifiers = 0;
    // It holds every program's keyboard: let go on every way out.
    if (m_grabbed) {
        m_grabbed = false;
        releaseKeyboard();
    }
    if (m_suspended) {
        m_suspended = false;
        m_hotKeys.setSuspended(false);
    }
    // The clear button comes back if the name now has a shortcut.
    updateClearButton();
    update();
    emit recordingChanged(false);
}

void ShortcutRecorder::clear()
{
    stopRecording();
    store(std::nullopt);
}

// Nothing is cached here: text() and paintEvent read the registrar, so re-evaluating the clear
// button and repainting is enough.
void ShortcutRecorder::refresh()
{
    updateClearButton();
    update();
}

void ShortcutRecorder::finish(const HotKeyRegistrar::Shortcut &shortcut)
{
    // Stored while still suspended: nothing of ours then holds the combination,
    // so only another program's grab makes the registrar refuse it.
    store(shortcut);
    // Stopping afterwards resumes the hot keys, now including the new combination if it was taken.
    stopRecording();
}

void ShortcutRecorder::store(std::optional<HotKeyRegistrar::Shortcut> shortcut)
{
    using Outcome = HotKeyRegistrar::Change::Outcome;
    // The registrar decides whether the shortcut is taken; on a refusal the old shortcut stays.
    const HotKeyRegistrar::Change change = m_hotKeys.setShortcut(m_name, shortcut);
    // Text of the chord for the refusal messages; empty when storing none.
    const QString keys = shortcut ? m_hotKeys.describe(*shortcut) : QString();
    switch (change.outcome) {
    case Outcome::taken:
        setMessage(QString());
        break;
    case Outcome::unusable:
        setMessage(Strings::text("shortcut_refused_needs_modifier"));
        break;
    case Outcome::heldByName:
        // The holder's name goes through titleOf, so the message names the pane's title rather
        // than the raw name, followed by the chord's text.
        setMessage(Strings::text("shortcut_refused_held_by_name").arg(titleOf(change.holder), keys));
        break;
    case Outcome::heldElsewhere:
        setMessage(Strings::text("shortcut_refused_held_elsewhere").arg(keys));
        break;
    }
    updateClearButton();
    update();
    // Only an accepted change emits shortcutChanged; a refusal changes at most the message.
    if (change.ok())
        emit shortcutChanged();
}

void ShortcutRecorder::setMessage(const QString &message)
{
    // An unchanged message emits nothing, so the empty message set at each start is silent when
    // there was none.
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged(message);
}

QString ShortcutRecorder::titleOf(const QString &name)
{
    // Only the four known names map to a string key; any other name is returned unchanged.
    const char *key = nullptr;
    if (name == QLatin1String(HotKeyNames::activate.name))
        key = "settings_show_clipboard_text";
    else if (name == QLatin1String(HotKeyNames::quickPaste1.name))
        key = "settings_quick_paste_item_1";
    else if (name == QLatin1String(HotKeyNames::quickPaste2.name))
        key = "settings_quick_paste_item_2";
    else if (name == QLatin1String(HotKeyNames::quickPaste3.name))
        key = "settings_quick_paste_item_3";
    // Section titles may end in a colon; inside a sentence it would stand alone.
    return key ? SettingsContainer::accessibleTitle(Strings::text(key).trimmed()) : name;
}

bool ShortcutRecorder::isRecordingIn(const QWindow *window)
{
    if (!window)
        return false;
    // A widget holding the keyboard grab gets the keys, so it is checked before the focus widget.
    QWidget *target = QWidget::keyboardGrabber();
    if (!target)
        target = QApplication::focusWidget();
    const auto *recorder = qobject_cast<const ShortcutRecorder *>(target);
    // Counts only when the recorder is recording and its top-level widget's native window is the
    // given one.
    return recorder && recorder->isRecording() && recorder->window()->windowHandle() == window;
}

QSize ShortcutRecorder::sizeHint() const
{
    QStyleOptionFrame option;
    option.initFrom(this);
    // Content height is the larger of the font height and the clear button, plus 6; e.g. a font 16
    // high gives 24, before the style adds the frame.
    const QSize contents(preferredWidth, std::max(fontMetrics().height(), clearSize) + 6);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this);
}

QSize ShortcutRecorder::minimumSizeHint() const
{
    // The minimum equals the preferred size, in keeping with the fixed size policy.
    return sizeHint();
}

bool ShortcutRecorder::event(QEvent *event)
{
    if (m_recording) {
        // Window shortcuts would otherwise take the chord before it arrives here.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the chord as an ordinary KeyPress to this
            // widget.
            event->accept();
            return true;
        }
        // The focus chain takes Tab before keyPressEvent.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // Tab and Backtab go to keyPressEvent like any other key and are recorded.
                keyPressEvent(key);
                return true;
            }
        }
    }
    return QWidget::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event)
{
    // Outside a recording only Space, Return and Enter act, starting one; every other key gets the
    // default handling.
    if (!m_recording) {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            startRecording();
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
    }
    // Every key is accepted while recording, so none reaches the parent widgets.
    event->accept();
    // Only the first press of a held key counts.
    if (event->isAutoRepeat())
        return;
    const RecordedKey key = m_keys.read(*event);
    if (key.isModifier) {
        // The reader's modifier set becomes the one text() shows; the recording goes on.
        m_heldModifiers = key.modifiers;
        update();
        return;
    }
    // Escape is recognised either by its key code, or by Qt's key when the reader maps no key
    // code.
    const bool escape = key.keyCode == KeyCodes::escape || (key.keyCode == KeyCodes::unmapped && event->key() == Qt::Key_Escape);
    // Only bare Escape cancels; Escape with modifiers falls through and can be recorded as a
    // chord.
    if (escape && key.modifiers == 0) {
        cancelRecording();
        return;
    }
    // A key without a position on the keyboard cannot be a global shortcut.
    if (key.keyCode == KeyCodes::unmapped)
        return;
    finish({key.keyCode, key.modifiers});
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_recording) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Releases are accepted while recording, and a released modifier updates the shown set to
    // whatever the reader now reports.
    event->accept();
    const RecordedKey key = m_keys.read(*event);
    if (key.isModifier) {
        m_heldModifiers = key.modifiers;
        update();
    }
}

void ShortcutRecorder::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts a recording; other buttons keep the default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Focus is set before starting so that startRecording finds the field focused.
    setFocus(Qt::MouseFocusReason);
    startRecording();
    event->accept();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent *event)
{
    // Losing the focus always ends a recording; the repaint drops the focused frame drawn while
    // recording.
    cancelRecording();
    QWidget::focusOutEvent(event);
    update();
}

void ShortcutRecorder::hideEvent(QHideEvent *event)
{
    // A hidden field cannot show a recording, so hiding cancels it.
    cancelRecording();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabling cancels a recording; enabling only re-evaluates the clear button.
        if (!isEnabled())
            cancelRecording();
        updateClearButton();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // A new palette or style needs the icon tinted again.
        updateClearButton();
    }
    QWidget::changeEvent(event);
}

void ShortcutRecorder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button sits 4 pixels from the right edge, centred vertically; e.g. a height of 30 puts
    // it at y 6.
    m_clear->move(width() - clearSize - 4, (height() - clearSize) / 2);
}

void ShortcutRecorder::updateClearButton()
{
    const QIcon icon = TintedSymbol::icon(ResourceNames::Symbol::xmarkCircle, palette(), 14);
    m_clear->setIcon(icon);
    // Without the symbol the button falls back to a multiplication sign as text.
    m_clear->setText(icon.isNull() ? QString(QChar(0x00D7)) : QString());
    // Visible only outside a recording, when enabled and when a shortcut is stored.
    m_clear->setVisible(!m_recording && isEnabled() && m_hotKeys.shortcut(m_name).has_value());
}

void ShortcutRecorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    if (m_recording)
        frame.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);

    const bool hasShortcut = m_hotKeys.shortcut(m_name).has_value();
    // The prompt and the word for none are drawn in the placeholder colour; a shortcut or held
    // modifiers in the text colour.
    const bool quiet = m_recording ? m_heldModifiers == 0 : !hasShortcut;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, quiet ? QPalette::PlaceholderText : QPalette::Text));

    // With the button visible the text keeps clear of it: a right inset of 24 instead of 8.
    const int right = m_clear->isVisible() ? clearSize + 6 : textPadding;
    const QRect area = rect().adjusted(textPadding, 0, -right, 0);
    // Too long a text is elided in the middle to the space between the insets.
    painter.drawText(area, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}
