# The Debian package of what cmake/Install.cmake installs, made by `cpack` in the build tree
# (scripts/package.sh does it all). Its dependencies are read from the binaries by dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZT_APP_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${ZT_COMPANY_NAME})
set(CPACK_PACKAGE_CONTACT ${ZT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZT_SITE_ROOT})
# The stand-alone app loads libjack when it lists its devices, and plays through a server if one runs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[six-stage visual equalizer for stereo audio (LV2, VST3, stand-alone)
Zor Tavelo is an equalizer with an input high-pass filter, four parametric
bands (bands 1 and 4 switch between shelf and peak), an output level and an
output low-pass filter, with an optional preamp colouring stage in front. The
bands are dragged on the response curve, drawn over a spectrum analyzer of
the audio; meters show the input and output levels and the phase between the
output channels.

This package installs the LV2 plug-in into /usr/lib/lv2 and the VST3 plug-in
into /usr/lib/vst3, where audio workstations find them, and the stand-alone
app zor-tavelo, which uses JACK when a server runs and ALSA otherwise.]])

include(CPack)
