# The Debian package: `cpack --config build/CPackConfig.cmake` (or scripts/check-package) turns
# the install rules into pavrel_<version>-<build>_<arch>.deb with /usr as the prefix.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pavrel)
set(CPACK_PACKAGE_VENDOR Pavrel)
set(CPACK_PACKAGE_CONTACT "Pavrel developers <packages@pavrel.app>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://pavrel.app/en/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file manager for Android phones and tablets")
# Lines as the control file shows them: lintian wants them within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pavrel lists the Android devices connected over USB or Wi-Fi, browses their\n"
    "shared storage, copies files and folders both ways with honest progress,\n"
    "creates, renames and deletes them, keeps favourite folders and shows photos\n"
    "with their camera data and the place they were taken, in Russian or\n"
    "English.\n"
    "\n"
    "It brings its own Android Debug Bridge (adb) with the Android libraries it\n"
    "loads, so that pairing over Wi-Fi works whatever adb the machine has.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PAVREL_BUNDLE_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

# The install rules name the prefix at install time (the command's link, the desktop entry's
# Exec), so the package is staged with DESTDIR and the real prefix rather than a staging prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# Depends: the libraries that the application and the bundled adb link, from dpkg-shlibdeps.
# adb's Android libraries lie in the bundle; found there through its run path, they are part of
# the package and never a dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What is loaded by name at run time and no linker sees: the QML modules the views import, with
# those that these import but whose Debian packages do not bring them (QtQml.WorkerScript for
# QtQuick, QtQuick.Templates for QtQuick.Controls), and the image plugins that decode WebP and
# TIFF photos.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtqml-workerscript, qml6-module-qtquick-controls, \
qml6-module-qtquick-templates, qml6-module-qtquick-shapes, qml6-module-qtquick-window, \
qt6-image-formats-plugins")
# The udev rules that let a user open a phone's USB device; the opener of map links; Qt's own
# texts of the file dialogs in Russian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "android-sdk-platform-tools-common, xdg-utils, qt6-translations-l10n")

# Staged files that only a Debian package carries: its copyright and changelog, and the
# application's own binaries stripped (adb is left as it is: the bundle records its digest).
string(TIMESTAMP PAVREL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(CPACK_PAVREL_CHANGELOG_ENTRY
    "pavrel (${PROJECT_VERSION}-${PAVREL_BUNDLE_VERSION}) bookworm; urgency=medium\n\n  * Pavrel ${PROJECT_VERSION}.\n\n -- ${CPACK_PACKAGE_CONTACT}  ${PAVREL_PACKAGE_DATE}\n")
set(CPACK_PAVREL_COPYRIGHT ${PROJECT_SOURCE_DIR}/resources/app/copyright)
set(CPACK_PAVREL_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/resources/app/lintian-overrides)
set(CPACK_PAVREL_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PavrelPackageStaging.cmake)

include(CPack)
