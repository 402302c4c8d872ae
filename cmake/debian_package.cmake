# `make deb`: a Debian package of what `make install` puts in place, under /usr, stripped.
file(STRINGS ${PROJECT_SOURCE_DIR}/common/version.h tunelore_version_line REGEX "kVersion\\[\\] = ")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" TUNELORE_VERSION "${tunelore_version_line}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tunelore)
set(CPACK_PACKAGE_VERSION ${TUNELORE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Describes the MOD modules of a Renegade BBS file area")
# Lines of the extended description, each within Debian's 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "tunelore writes the song details of MOD music modules, plain or
in ZIP, ARJ and LZH archives, into the file listings of a Renegade BBS;
tunelore-setup keeps its four directories in TUNELORE.CFG and dirview shows
a listing.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(TUNELORE_MAINTAINER "Tunelore maintainers <tunelore@example.org>" CACHE STRING
  "The Maintainer: of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TUNELORE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link, found by dpkg-shlibdeps; besides them the arj that the
# adapter runs for ARJ archives, and libopenmpt0, which tunelore loads while it runs
# (--all-formats), so the linker cannot tell it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "arj, libopenmpt0")
# Installed-Size counted from the payload, once the package is made.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_installed_size.cmake)
include(CPack)
