/*
 * Implements the typed settings store. A key's value type picks, at compile time, a decoder that
 * turns the backend's stored value into that type and an encoder that turns it back. A read tries
 * the written value, reports a value that does not convert once per key, then falls back to the
 * registered default and last to a default-constructed value. Each write, removals included,
 * clears that report mark and emits changed. Application lists pass through the system-app bridge
 * and are stored as a JSON array of strings.
 */
#include "core/settings.h"

#include "core/systemappbridge.h"
#include "platform/settingsbackend.h"
#include "vocabulary/diagnostics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaType>

#include <cmath>
#include <limits>
#include <type_traits>

// Light is stored as 1 and dark as 2; no scheme gives no stored value, so set removes the key and
// a later read follows the system again.
std::optional<int> ColorSchemeBridge::serialize(std::optional<ColorScheme> scheme)
{
    if (!scheme)
        return std::nullopt;
    switch (*scheme) {
    case ColorScheme::light: return 1;
    case ColorScheme::dark: return 2;
    }
    // Reached only for a value outside the two named schemes.
    return std::nullopt;
}

std::optional<ColorScheme> ColorSchemeBridge::deserialize(std::optional<int> stored)
{
    // Any other number, 0 or 3 say, and no number at all read as no scheme.
    if (stored == 1)
        return ColorScheme::light;
    if (stored == 2)
        return ColorScheme::dark;
    return std::nullopt;
}

QString TruncationModeBridge::serialize(TruncationMode mode)
{
    // Tail breaks out of the switch, so the final return also covers a value outside the enum.
    switch (mode) {
    case TruncationMode::head: return QStringLiteral("head");
    case TruncationMode::middle: return QStringLiteral("middle");
    case TruncationMode::tail: break;
    }
    return QStringLiteral("tail");
}

TruncationMode TruncationModeBridge::deserialize(const std::optional<QString> &stored)
{
    // Comparison is case-sensitive: "Head" matches neither test and reads as tail, as does any
    // other unknown text.
    if (!stored || *stored == u"middle")
        return TruncationMode::middle;
    if (*stored == u"head")
        return TruncationMode::head;
    return TruncationMode::tail;
}

namespace {

// Conversions from the stored form. Within the writing process QSettings hands
// back typed values; after a restart every value is a string. A value that
// does not convert gives none, and the caller falls back to the default.

std::optional<QString> textOf(const QVariant &value)
{
    // Only string and byte-array values count as text, byte arrays read as UTF-8; numbers are not
    // turned into text here, so each decoder tests for them separately.
    switch (value.metaType().id()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return std::nullopt;
    }
}

bool isIntegral(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant &value)
{
    return value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float;
}

// "true"/"false" is what QSettings writes; "1"/"0" is what other tools write.
// Anything else ("yes", "on") is not read as a Boolean.
std::optional<bool> decodeBool(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    // Any nonzero integer is true: a stored 2 reads as true.
    if (isIntegral(value))
        return value.toLongLong() != 0;
    if (const auto text = textOf(value)) {
        // Surrounding spaces and case are ignored, so " TRUE " reads as true.
        const QString word = text->trimmed().toLower();
        if (word == u"true" || word == u"1")
            return true;
        if (word == u"false" || word == u"0")
            return false;
    }
    return std::nullopt;
}

std::optional<int> decodeInt(const QVariant &value)
{
    bool ok = false;
    if (const auto text = textOf(value)) {
        // Parsed in base 10 after trimming, so "0x10" or "1.5" fails instead of reading as 16 or
        // 1.
        const int number = text->trimmed().toInt(&ok, 10);
        return ok ? std::optional<int>(number) : std::nullopt;
    }
    if (isIntegral(value)) {
        const qlonglong number = value.toLongLong(&ok);
        // A 64-bit value outside int's range, 3000000000 say, gives none instead of a wrapped
        // number.
        if (ok && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        return std::nullopt;
    }
    // A floating value converts only when finite, whole and within int: 12.0 gives 12, 12.5 gives
    // none.
    if (isFloating(value)) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && number >= std::numeric_limits<int>::min()
            && number <= std::numeric_limits<int>::max())
            return int(number);
    }
    return std::nullopt;
}

std::optional<double> decodeDouble(const QVariant &value)
{
    bool ok = false;
    double number = 0;
    // A Bool or any other type takes neither branch, leaves ok false and so gives none.
    if (const auto text = textOf(value))
        number = text->trimmed().toDouble(&ok);
    else if (isFloating(value) || isIntegral(value))
        number = value.toDouble(&ok);
    // An infinite or NaN interval or volume is no setting anyone made.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<float> decodeFloat(const QVariant &value)
{
    bool ok = false;
    float number = 0;
    if (const auto text = textOf(value)) {
        // Single precision: "0.44999998807907104" is 0.45f, read as a double it is not.
        number = text->trimmed().toFloat(&ok);
    } else if (value.metaType().id() == QMetaType::Float) {
        number = value.toFloat(&ok);
    } else if (isFloating(value) || isIntegral(value)) {
        const double wide = value.toDouble(&ok);
        // A double beyond float's largest finite value would become infinite in the cast, so it is
        // refused first: 1e39 gives none. NaN fails the comparison too.
        ok = ok && std::abs(wide) <= double(std::numeric_limits<float>::max());
        number = float(wide);
    }
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Lists are written as a JSON array of strings. QSettings writes an empty
// QStringList as "@Invalid()" and a one-element list as a bare string, so
// neither a native list nor its absence could be told apart after a restart.
QString encodeList(const QStringList &list)
{
    // Compact form: a list of "a" and "b" is written as ["a","b"], an empty list as [].
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

std::optional<QStringList> decodeList(const QVariant &value)
{
    if (!value.isValid())
        return QStringList(); // an empty list written natively by QSettings
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    // A variant list converts only if every element is text; a single number in it makes the whole
    // list unreadable.
    if (value.metaType().id() == QMetaType::QVariantList) {
        QStringList list;
        for (const QVariant &element : value.toList()) {
            const auto text = textOf(element);
            if (!text)
                return std::nullopt;
            list.append(*text);
        }
        return list;
    }
    const auto text = textOf(value);
    if (!text)
        return std::nullopt;
    if (text->isEmpty())
        return QStringList();
    if (!text->startsWith(u'['))
        return QStringList{*text}; // a one-element list written natively
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Malformed JSON, a JSON object, or an array holding any non-string element gives none, and
    // the caller falls back to the default.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : document.array()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

// The outer optional says whether the value converted, the inner one whether it names a scheme: a
// stored 3 converts to no scheme and is not reported as unreadable.
std::optional<std::optional<ColorScheme>> decodeColorScheme(const QVariant &value)
{
    const auto number = decodeInt(value);
    if (!number)
        return std::nullopt;
    return ColorSchemeBridge::deserialize(*number);
}

std::optional<TruncationMode> decodeTruncationMode(const QVariant &value)
{
    const auto text = textOf(value);
    if (!text)
        return std::nullopt;
    // Any text converts, unknown text reading as tail, so only a value that is not text is
    // reported as unreadable.
    return TruncationModeBridge::deserialize(*text);
}

} // namespace

Settings::Settings(SettingsBackend &backend, const SystemAppBridge &appBridge, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_appBridge(appBridge)
{
    using namespace SettingsKeys;
    // Defaults are held in stored form, the types a backend may hand back, so a default is read
    // through the same decoder as a written value.
    const auto registerDefault = [this](const auto &key, const QVariant &stored) {
        m_defaults.insert(key.key(), stored);
    };
    registerDefault(alwaysPasteWithoutFormatting, false);
    registerDefault(historySize, 10);
    // The bridge supplies this default as a list of stored URL strings, which get turns into
    // records like a written list.
    registerDefault(ignoredApps, m_appBridge.defaultIgnoredAppsStored());
    registerDefault(persistHistory, false);
    registerDefault(quickPaste, false);
    registerDefault(searchCaseSensitive, false);
    registerDefault(searchRegex, false);
    registerDefault(searchDebounceInterval, 0.15);
    registerDefault(truncationMode, TruncationModeBridge::serialize(TruncationMode::middle));
    registerDefault(showSourceAppIcon, true);
    registerDefault(showKeyboardShortcuts, true);
    registerDefault(showScrollbar, true);
    registerDefault(firstLaunch, true);
    // selectedColorScheme registers nothing: absent means "follow the system".
    registerDefault(isIncognitoMode, false);
    registerDefault(autoOpenImagePreview, true);
    registerDefault(autoOpenSnipwise, true);
    registerDefault(ignoreImages, false);
    registerDefault(searchAppName, true);
    registerDefault(ignoreSensitiveData, true);
    registerDefault(hideLongTextPreview, true);
    registerDefault(animateMenuBar, true);
    registerDefault(pasteToApp, true);
    registerDefault(soundEffectsEnabled, true);
    registerDefault(soundVolume, 0.45f);
    registerDefault(showContentTypeIndicators, true);
    registerDefault(showColorIndicator, true);
    registerDefault(showPreviewPaneScrollbar, true);
    registerDefault(numberOfPastes, 0);
}

Settings::~Settings() = default;

QVariant Settings::registeredDefault(const QString &key) const
{
    return m_defaults.value(key);
}

std::optional<QVariant> Settings::written(const QString &key) const
{
    return m_backend.value(key);
}

void Settings::reportUnreadable(const QString &key) const
{
    // One line per key until the next write clears the mark, so repeated reads of the same bad
    // value log once.
    if (m_reportedUnreadable.contains(key))
        return;
    m_reportedUnreadable.insert(key);
    diagnostics::line(QStringLiteral("setting %1 has an unreadable value; using its default").arg(key));
}

QStringList Settings::storedStrings(const SettingKey<QList<SystemApp>> &key) const
{
    const QString name = key.key();
    // A written list that does not decode is reported, and the default's strings are used instead;
    // neither passes through the bridge, so entries that name no installed application stay in the
    // result.
    if (const auto stored = written(name)) {
        if (auto list = decodeList(*stored))
            return *list;
        reportUnreadable(name);
    }
    return decodeList(m_defaults.value(name)).value_or(QStringList());
}

void Settings::setStoredStrings(const SettingKey<QList<SystemApp>> &key, const QStringList &strings)
{
    write(key.key(), encodeList(strings));
}

void Settings::write(const QString &key, const std::optional<QVariant> &stored)
{
    if (stored)
        m_backend.setValue(key, *stored);
    else
        m_backend.remove(key);
    // Clearing the mark lets a later unreadable value of this key be reported again.
    m_reportedUnreadable.remove(key);
    // Emitted for removals too, and whether or not the stored value changed.
    emit changed(key);
}

template <typename T>
T Settings::get(const SettingKey<T> &key) const
{
    const QString name = key.key();
    // Each decoder returns an optional that is empty when the value does not convert; a type with
    // no branch stops the build at the static_assert.
    const auto decode = [](const QVariant &stored) {
        if constexpr (std::is_same_v<T, bool>)
            return decodeBool(stored);
        else if constexpr (std::is_same_v<T, int>)
            return decodeInt(stored);
        else if constexpr (std::is_same_v<T, double>)
            return decodeDouble(stored);
        else if constexpr (std::is_same_v<T, float>)
            return decodeFloat(stored);
        else if constexpr (std::is_same_v<T, TruncationMode>)
            return decodeTruncationMode(stored);
        else if constexpr (std::is_same_v<T, std::optional<ColorScheme>>)
            return decodeColorScheme(stored);
        else if constexpr (std::is_same_v<T, QList<SystemApp>>)
            return decodeList(stored);
        else
            static_assert(!sizeof(T), "no stored form for this setting type");
    };
    // Only application lists need a second step: the decoded strings go through the bridge, which
    // drops those naming no application and gives each record read a new id.
    const auto finish = [this](auto value) -> T {
        if constexpr (std::is_same_v<T, QList<SystemApp>>)
            return m_appBridge.deserializeList(value);
        else
            return value;
    };

    if (const auto stored = written(name)) {
        if (auto value = decode(*stored))
            return finish(*value);
        reportUnreadable(name);
    }
    // Every registered default decodes; a key without one (the colour scheme) reads as none.
    const auto it = m_defaults.constFind(name);
    if (it != m_defaults.constEnd()) {
        if (auto value = decode(*it))
            return finish(*value);
    }
    // Reached for the colour scheme when nothing is written, giving no scheme, and for any key
    // whose default does not decode.
    return T{};
}

template <typename T>
void Settings::set(const SettingKey<T> &key, const T &value)
{
    std::optional<QVariant> stored;
    // Numbers and Booleans go to the backend unconverted; the decoders accept both these typed
    // values and the text they come back as.
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, double>
                  || std::is_same_v<T, float>)
        stored = QVariant::fromValue(value);
    else if constexpr (std::is_same_v<T, TruncationMode>)
        stored = TruncationModeBridge::serialize(value);
    else if constexpr (std::is_same_v<T, std::optional<ColorScheme>>) {
        // No scheme leaves stored empty, so write removes the key instead of storing a value.
        if (const auto number = ColorSchemeBridge::serialize(value))
            stored = *number;
    } else if constexpr (std::is_same_v<T, QList<SystemApp>>)
        stored = encodeList(m_appBridge.serializeList(value));
    else
        static_assert(!sizeof(T), "no stored form for this setting type");
    write(key.key(), stored);
}

// get and set are defined only in this file, so each value type used by a key needs an explicit
// instantiation here, or callers fail to link.
#define QUOBBLE_SETTING_TYPE(T)                                   \
    template T Settings::get<T>(const SettingKey<T> &key) const;  \
    template void Settings::set<T>(const SettingKey<T> &key, const T &value);

QUOBBLE_SETTING_TYPE(bool)
QUOBBLE_SETTING_TYPE(int)
QUOBBLE_SETTING_TYPE(double)
QUOBBLE_SETTING_TYPE(float)
QUOBBLE_SETTING_TYPE(TruncationMode)
QUOBBLE_SETTING_TYPE(std::optional<ColorScheme>)
QUOBBLE_SETTING_TYPE(QList<SystemApp>)

#undef QUOBBLE_SETTING_TYPE
