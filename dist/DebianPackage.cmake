# `cpack -G DEB` in a build folder makes the Debian package of what `cmake --install` puts in place.
# Its library dependencies are read from the binary by dpkg-shlibdeps, so they follow whatever the
# game links against instead of a list kept by hand; libcurl, SDL_image and ICU, loaded at run time,
# are added below.
set(TESSARIN_MAINTAINER "The Tessarin developers <developers@tessarin.example>" CACHE STRING
    "The package's maintainer, as Debian writes it: NAME <ADDRESS>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VENDOR "The Tessarin developers")
set(CPACK_PACKAGE_CONTACT ${TESSARIN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait arcade game: break the wood, spare your fists on the metal")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TESSARIN_HOMEPAGE})
set(CPACK_STRIP_FILES ON)
# The package holds what this build folder installs, where it installs it: the manual page and the
# game's fallback data path name that prefix. A Debian package wants /usr (scripts/package.sh).
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps cannot see a library loaded at run time: libcurl (OpenSSL flavour, the file name
# libcurl.so.4) is named here, from the version that has CURLOPT_PROTOCOLS_STR, and SDL_image from the
# one that has IMG_LoadSizedSVG_RW. ICU's file carries its major version (libicui18n.so.72), and the
# game loads the one it was built against: Debian's package of it has that number in its name.
string(REGEX MATCH "^[0-9]+" TESSARIN_ICU_MAJOR "${ICU_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcurl4 (>= 7.85.0), libsdl2-image-2.0-0 (>= 2.6.0), libicu${TESSARIN_ICU_MAJOR}")
# The control file's long description; CPack indents it and marks the blank line.
set(CPACK_PACKAGE_DESCRIPTION "Tessarin is a portrait arcade game. Strike the left or the right half of the
lowest plank of the column: wood breaks, scores and slides the column down;
metal ends the run. A punch meter drains all the time and every scored strike
refills it; score thresholds start timed bonus modes in which metal breaks too.

A tessarin:// tournament link opens the game on a tournament run.")

include(CPack)
