# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in the build folder makes vellori_<version>_<arch>.deb.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellori)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vellori developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "talking desktop assistant with a clock, an alarm and a reminder")
set(CPACK_PACKAGE_DESCRIPTION
"Vellori shows a live date and clock, keeps one alarm and one reminder,
plays media files, and does all of it through Merlin, an animated wizard
who walks the screen, gestures, and speaks every sentence aloud with a
word balloon.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed under DESTDIR with the real prefix, so what names the prefix (the manual page)
# names /usr rather than the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELLORI_HOMEPAGE})
# The libraries it links come from dpkg-shlibdeps; what Qt and GStreamer load at run time
# (the X11 platform, the media backend's plugins, the speech data, the design fonts) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "espeak-ng-data, libflite1, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio, fonts-dejavu-core, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-bad, timgm6mb-soundfont, fonts-comic-neue, fonts-urw-base35, hardinfo")

include(CPack)
