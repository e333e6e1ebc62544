#pragma once

#include "core/systemapp.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

class SettingsBackend;
class SystemAppBridge;

enum class ColorScheme { light, dark };
enum class TruncationMode { head, middle, tail };

// Stored forms of the colour scheme and the truncation mode.
namespace ColorSchemeBridge {
std::optional<int> serialize(std::optional<ColorScheme> scheme);
std::optional<ColorScheme> deserialize(std::optional<int> stored);
} // namespace ColorSchemeBridge

namespace TruncationModeBridge {
QString serialize(TruncationMode mode);
TruncationMode deserialize(const std::optional<QString> &stored);
} // namespace TruncationModeBridge

// A settings key: declared once with its stored name and value type.
template <typename T>
struct SettingKey
{
    const char *name;
    QString key() const { return QString::fromLatin1(name); }
};

namespace SettingsKeys {
inline constexpr SettingKey<bool> alwaysPasteWithoutFormatting{"alwaysPasteWithoutFormatting"};
inline constexpr SettingKey<int> historySize{"historySize"};
inline constexpr SettingKey<QList<SystemApp>> ignoredApps{"ignoredApps"};
inline constexpr SettingKey<bool> persistHistory{"persistHistory"};
inline constexpr SettingKey<bool> quickPaste{"quickPaste"};
inline constexpr SettingKey<bool> searchCaseSensitive{"searchCaseSensitive"};
inline constexpr SettingKey<bool> searchRegex{"searchRegex"};
inline constexpr SettingKey<double> searchDebounceInterval{"searchDebounceInterval"};
inline constexpr SettingKey<TruncationMode> truncationMode{"truncationMode"};
inline constexpr SettingKey<bool> showSourceAppIcon{"showSourceAppIcon"};
inline constexpr SettingKey<bool> showKeyboardShortcuts{"showKeyboardShortcuts"};
inline constexpr SettingKey<bool> showScrollbar{"showScrollbar"};
inline constexpr SettingKey<bool> firstLaunch{"firstLaunch"};
inline constexpr SettingKey<std::optional<ColorScheme>> selectedColorScheme{"selectedColorScheme"};
inline constexpr SettingKey<bool> isIncognitoMode{"isIncognitoMode"};
inline constexpr SettingKey<bool> autoOpenImagePreview{"autoOpenImagePreview"};
inline constexpr SettingKey<bool> autoOpenSnipwise{"autoOpenSnipwise"};
inline constexpr SettingKey<bool> ignoreImages{"ignoreImages"};
inline constexpr SettingKey<bool> searchAppName{"searchAppName"};
inline constexpr SettingKey<bool> ignoreSensitiveData{"ignoreSensitiveData"};
inline constexpr SettingKey<bool> hideLongTextPreview{"hideLongTextPreview"};
inline constexpr SettingKey<bool> animateMenuBar{"animateMenuBar"};
inline constexpr SettingKey<bool> pasteToApp{"pasteToApp"};
inline constexpr SettingKey<bool> soundEffectsEnabled{"soundEffectsEnabled"};
inline constexpr SettingKey<float> soundVolume{"soundVolume"};
inline constexpr SettingKey<bool> showContentTypeIndicators{"showContentTypeIndicators"};
inline constexpr SettingKey<bool> showColorIndicator{"showColorIndicator"};
inline constexpr SettingKey<bool> showPreviewPaneScrollbar{"showPreviewPaneScrollbar"};
inline constexpr SettingKey<int> numberOfPastes{"numberOfPastes"};
} // namespace SettingsKeys

// The typed settings store. Defaults live in a registration domain apart from
// the written values, so a key never written reads its default; a written value
// that does not convert also reads as the default. Code reads a key when it needs it.
class Settings : public QObject
{
    Q_OBJECT
public:
    Settings(SettingsBackend &backend, const SystemAppBridge &appBridge, QObject *parent = nullptr);
    ~Settings() override;

    template <typename T>
    T get(const SettingKey<T> &key) const;
    template <typename T>
    void set(const SettingKey<T> &key, const T &value);

    // The default of a key, in stored form (the registration domain).
    QVariant registeredDefault(const QString &key) const;

    // A list of applications as stored strings, those that name no application
    // now included (an uninstalled default, a Flatpak export missing from this
    // login): the registered default when never written. Editors of the list
    // change these, never the list read through the bridge, which has dropped them.
    QStringList storedStrings(const SettingKey<QList<SystemApp>> &key) const;
    void setStoredStrings(const SettingKey<QList<SystemApp>> &key, const QStringList &strings);

signals:
    // Emitted for every write made through this store.
    void changed(const QString &key);

private:
    std::optional<QVariant> written(const QString &key) const;
    void reportUnreadable(const QString &key) const;
    void write(const QString &key, const std::optional<QVariant> &stored);

    SettingsBackend &m_backend;
    const SystemAppBridge &m_appBridge;
    QHash<QString, QVariant> m_defaults;
    // Keys whose written value did not convert and has been reported once.
    mutable QSet<QString> m_reportedUnreadable;
};
