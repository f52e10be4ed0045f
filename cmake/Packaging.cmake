# Debian packages: "bowmend" (the window with its desktop entry, icon and sample) and
# "bowmend-cli" (the command line), built by scripts/package.sh.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bowmend)
set(CPACK_PACKAGE_VENDOR "Quorvane Software")
set(CPACK_PACKAGE_CONTACT "Bowmend developers <bowmend@quorvane.test>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorvane.test/bowmend")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(BOWMEND_SUMMARY_TAIL "remove the bow-tie effect from MODIS-type swath images")
set(BOWMEND_ABOUT
  "Near the edges of a swath image from a MODIS-type scanning radiometer each scan of\n"
  "several detector rows covers a taller strip of ground, neighbouring scans overlap\n"
  "and features repeat in bands (the bow-tie effect). Bowmend pulls every scan band's\n"
  "rows towards the band's middle and can stretch each row so that equal ground\n"
  "distances take equal numbers of pixels. It reads BMP and JPEG images.")
string(REPLACE ";" "" BOWMEND_ABOUT "${BOWMEND_ABOUT}")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME bowmend-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION science)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "command line to ${BOWMEND_SUMMARY_TAIL}\n${BOWMEND_ABOUT}\n.\nThis package holds bowmend-cli, which corrects many files in one run, with its\nmanual page and bash completion, the Python module bowmend (numpy arrays,\nfiles, and Dask clusters), and the reader that parses science files in a\nprocess of its own.")
# The module is built for the system's Python; the command line needs none of it.
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS
    "python3 (>= 3.${Python3_VERSION_MINOR}~), python3 (<< 3.${Python3_VERSION_MINOR}.99), python3-numpy")
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS "python3-distributed")
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME bowmend)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "window to ${BOWMEND_SUMMARY_TAIL}\n${BOWMEND_ABOUT}\n.\nThis package holds the window, which shows the image before and after side by\nside, with its desktop entry, icon, built-in sample and manual page.")

# The window reads science files through the GDAL reader the command line's package holds.
set(CPACK_COMPONENT_WINDOW_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_COMPONENTS_ALL cli)
if(BOWMEND_WINDOW)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
include(CPack)
