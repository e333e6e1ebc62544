#pragma once

#include <QLatin1StringView>
#include <QString>

#include <array>

// The one table of the program's resource names. Images, symbols and sounds
// are compiled into the resources (":/..."); videos and the acknowledgements
// are files in the shared data folder, because an external viewer cannot open
// a resource path and videos would bloat the binary.
namespace ResourceNames {

// Image assets, upper camel case; ":/images/<name>.svg".
inline constexpr QLatin1StringView AppIcon{"AppIcon"};
inline constexpr QLatin1StringView MenuBarImage{"MenuBarImage"};
inline constexpr QLatin1StringView MenuBarImageIncognito{"MenuBarImageIncognito"};
inline constexpr QLatin1StringView IncognitoIcon{"IncognitoIcon"};
inline constexpr std::array images{AppIcon, MenuBarImage, MenuBarImageIncognito, IncognitoIcon};

// Symbols, drawn in black on a square view box for tinting; ":/images/symbols/<name>.svg".
namespace Symbol {
inline constexpr QLatin1StringView magnifyingGlass{"magnifyingglass"};
inline constexpr QLatin1StringView sidebarRight{"sidebar.right"};
inline constexpr QLatin1StringView clipboard{"clipboard"};
inline constexpr QLatin1StringView arrowUturnRight{"arrow.uturn.right"};
inline constexpr QLatin1StringView wandAndStars{"wand.and.stars"};
inline constexpr QLatin1StringView photo{"photo"};
inline constexpr QLatin1StringView noteText{"note.text"};
inline constexpr QLatin1StringView docOnDoc{"doc.on.doc"};
inline constexpr QLatin1StringView docTextMagnifyingGlass{"doc.text.magnifyingglass"};
inline constexpr QLatin1StringView eyeSlash{"eye.slash"};
inline constexpr QLatin1StringView gear{"gear"};
inline constexpr QLatin1StringView shieldLeftHalfFilled{"shield.lefthalf.filled"};
inline constexpr QLatin1StringView paintPalette{"paintpalette"};
inline constexpr QLatin1StringView keyboard{"keyboard"};
inline constexpr QLatin1StringView trash{"trash"};
inline constexpr QLatin1StringView plus{"plus"};
inline constexpr QLatin1StringView minus{"minus"};
inline constexpr QLatin1StringView arrowLeftCircle{"arrow.left.circle"};
inline constexpr QLatin1StringView arrowRightCircle{"arrow.right.circle"};
inline constexpr QLatin1StringView xmarkCircle{"xmark.circle"};
inline constexpr QLatin1StringView checkmarkCircle{"checkmark.circle"};
inline constexpr QLatin1StringView playFill{"play.fill"};
inline constexpr QLatin1StringView pauseFill{"pause.fill"};
inline constexpr QLatin1StringView playRectangle{"play.rectangle"};
} // namespace Symbol
inline constexpr std::array symbols{
    Symbol::magnifyingGlass, Symbol::sidebarRight,   Symbol::clipboard,     Symbol::arrowUturnRight,
    Symbol::wandAndStars,    Symbol::photo,          Symbol::noteText,      Symbol::docOnDoc,
    Symbol::docTextMagnifyingGlass, Symbol::eyeSlash, Symbol::gear,         Symbol::shieldLeftHalfFilled,
    Symbol::paintPalette,    Symbol::keyboard,       Symbol::trash,         Symbol::plus,
    Symbol::minus,           Symbol::arrowLeftCircle, Symbol::arrowRightCircle, Symbol::xmarkCircle,
    Symbol::checkmarkCircle, Symbol::playFill,       Symbol::pauseFill,     Symbol::playRectangle};

// Sounds: the stem "air_pump" and a number or "short"; ":/sounds/<name>.wav".
inline constexpr QLatin1StringView soundStem{"air_pump"};
inline constexpr QLatin1StringView itemCopiedSound{"air_pump_06"};
inline constexpr QLatin1StringView itemDeletedSound{"air_pump_10"};
inline constexpr QLatin1StringView itemPastedSound{"air_pump_01"};
inline constexpr QLatin1StringView clipboardActivatedSound{"air_pump_short"};
inline constexpr QLatin1StringView historyClearedSound{"air_pump_12"};
inline constexpr std::array sounds{itemCopiedSound, itemDeletedSound, itemPastedSound, clipboardActivatedSound,
                                   historyClearedSound};

// Tutorial videos: the topic and "_quobble", extension "mp4", in the shared data folder.
inline constexpr QLatin1StringView videoSuffix{"_quobble"};
inline constexpr QLatin1StringView videoExtension{"mp4"};
namespace Video {
inline constexpr QLatin1StringView launch{"launch_quobble"};
inline constexpr QLatin1StringView paste{"paste_quobble"};
inline constexpr QLatin1StringView formatting{"formatting_quobble"};
inline constexpr QLatin1StringView search{"search_quobble"};
inline constexpr QLatin1StringView preview{"preview_quobble"};
inline constexpr QLatin1StringView settings{"settings_quobble"};
inline constexpr QLatin1StringView accessibility{"accessibility_quobble"};
} // namespace Video
inline constexpr std::array videos{Video::launch,  Video::paste,    Video::formatting,   Video::search,
                                   Video::preview, Video::settings, Video::accessibility};

// The acknowledgements document, in the shared data folder.
inline constexpr QLatin1StringView acknowledgements{"acknowledgements"};
inline constexpr QLatin1StringView acknowledgementsExtension{"pdf"};

// The desktop entry template; its base name is the desktop file name the program sets.
inline constexpr QLatin1StringView desktopEntryTemplate{":/desktop/com.morvane.Quobble.desktop"};

QString imagePath(QLatin1StringView name);
QString symbolPath(QLatin1StringView name);
QString soundPath(QLatin1StringView name);

// "<name>.<extension>" inside the shared data folder.
QString videoFileName(QLatin1StringView name);
QString acknowledgementsFileName();

// The shared data folder of a program in <prefix>/bin: <prefix>/share/quobble.
// The build tree mirrors it beside <build>/src.
QString sharedDataDirectory(const QString &executableDirectory);

} // namespace ResourceNames
