# CPack: the packages are made from what `cmake --install` lays out, nothing else. On Linux a
# Debian package, `velmora`, with every program (tools/package.sh builds it with Debian's
# hardening flags); the same install rules serve the Windows archives.

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "${VELMORA_DEVELOPER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "night-time programs for the astrophotographer at the telescope")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELMORA_HOMEPAGE}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY velmora)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORA_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION science)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The libraries from the binaries (dpkg-shlibdeps); the fonts because the windows ask for
    # Arial and Helvetica, which fontconfig answers with Liberation's metric twins, and
    # sky-events letters its charts in DejaVu Sans.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # The extended description; CPack puts the summary above it.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Four small desktop programs whose windows are black with red text and never
show a bright frame, so that the eyes stay dark-adapted:
 - skyclock: local time and UTC in big red digits, a stopwatch, the site,
   sun and moon times, weather, magnetic declination and elevation;
 - trailstop: the longest exposure before stars trail, by the 500 rule;
 - redpane: a red and dim click-through layer over every screen;
 - exposcope: field of view, pixel scale, seeing, sub-exposure and limiting
   magnitudes for a telescope and camera.
The command-line tools sky-events, wmm-point and exposcope-calc compute the
sun and moon times, the World Magnetic Model and exposcope's results.")
endif()

include(CPack)
