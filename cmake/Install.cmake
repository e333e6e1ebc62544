# Install layout, the build tree's mirror of the shared data folder, and the Debian package.
#
#   bin/quobble
#   share/applications/com.morvane.Quobble.desktop
#   share/icons/hicolor/{scalable,16x16..512x512}/apps/com.morvane.Quobble.{svg,png}
#   share/quobble/acknowledgements.pdf and the tutorial videos
#
# The program finds share/quobble as <its folder>/../share/quobble, so bin and
# share stay siblings whatever GNUInstallDirs would suggest.

set(QUOBBLE_DESKTOP_ID com.morvane.Quobble)
set(QUOBBLE_RESOURCES_DIR ${CMAKE_SOURCE_DIR}/resources)

# Files of share/quobble: kept on disk, not in the resources, so a viewer can open them.
file(GLOB QUOBBLE_VIDEOS CONFIGURE_DEPENDS ${QUOBBLE_RESOURCES_DIR}/videos/*.mp4)
set(QUOBBLE_SHARED_DATA ${QUOBBLE_RESOURCES_DIR}/acknowledgements/acknowledgements.pdf ${QUOBBLE_VIDEOS})

install(TARGETS quobble RUNTIME DESTINATION bin)
install(FILES ${QUOBBLE_RESOURCES_DIR}/desktop/${QUOBBLE_DESKTOP_ID}.desktop DESTINATION share/applications)
install(DIRECTORY ${QUOBBLE_RESOURCES_DIR}/icons/hicolor DESTINATION share/icons)
install(FILES ${QUOBBLE_SHARED_DATA} DESTINATION share/quobble)

# The build tree mirrors share/quobble beside src/, so <build>/src/quobble finds it too.
set(QUOBBLE_MIRRORED_DATA)
foreach(source ${QUOBBLE_SHARED_DATA})
  get_filename_component(name ${source} NAME)
  set(target ${CMAKE_BINARY_DIR}/share/quobble/${name})
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${target}
    DEPENDS ${source}
    COMMENT "Copying ${name} to share/quobble")
  list(APPEND QUOBBLE_MIRRORED_DATA ${target})
endforeach()
add_custom_target(quobble_shared_data ALL DEPENDS ${QUOBBLE_MIRRORED_DATA})

# Debian package: scripts/package runs cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quobble)
set(CPACK_PACKAGE_VENDOR "Morvane")
set(CPACK_PACKAGE_CONTACT "Quobble developers <quobble@morvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Clipboard history for X11 desktops")
set(CPACK_PACKAGE_DESCRIPTION "Quobble keeps a searchable history of what you copy (text, rich text,
images, files, links) and pastes any entry back into the application you
are working in.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Libraries the binary links come from shlibdeps; what Qt loads as plug-ins at run time does not.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-image-formats-plugins, libqt6svg6, libqt6sql6-sqlite, libqt6multimedia6, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav")
include(CPack)
