# Debian packages, built by scripts/package.sh: "bowmend" (the window with its desktop
# entry, icon and sample), "bowmend-cli" (the command line and the GDAL reader),
# "python3-bowmend" (the module) and "bowmend-tools" (the sample generators).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bowmend)
set(CPACK_PACKAGE_VENDOR "Quorvane Software")
set(CPACK_PACKAGE_CONTACT "Bowmend developers <bowmend@quorvane.test>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorvane.test/bowmend")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(BOWMEND_SUMMARY_TAIL "remove the bow-tie effect from MODIS-type swath images")
set(BOWMEND_ABOUT
  "Near the edges of a swath image from a MODIS-type scanning radiometer each\n"
  "scan of several detector rows covers a taller strip of ground, neighbouring\n"
  "scans overlap and features repeat in bands (the bow-tie effect). Bowmend\n"
  "pulls every scan band's rows towards the band's middle and can stretch each\n"
  "row so that equal ground distances take equal numbers of pixels. It reads\n"
  "BMP and JPEG pictures and science rasters (GeoTIFF, PNG, HDF4, HDF5, netCDF\n"
  "and MODIS Level 1B fields), finds the scan pattern in the pixels where the\n"
  "name does not say it, and keeps fill values, scales and georeferencing.")
string(REPLACE ";" "" BOWMEND_ABOUT "${BOWMEND_ABOUT}")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME bowmend-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION science)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "command line to ${BOWMEND_SUMMARY_TAIL}\n${BOWMEND_ABOUT}\n.\nThis package holds bowmend-cli, which corrects many files in one run, with\nits manual page and bash completion, and bowmend-gdal-reader, which parses\nscience files in a confined process of its own.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-bowmend)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
    "Python module to ${BOWMEND_SUMMARY_TAIL}\n${BOWMEND_ABOUT}\n.\nThis package holds the module bowmend: numpy arrays and xarray DataArrays in\nmemory, files as bowmend-cli corrects them, and dask arrays and Dask\nclusters for many granules.")
# The module is built for the system's Python; it reads science files through the
# command line's reader.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= 3.${Python3_VERSION_MINOR}~), python3 (<< 3.${Python3_VERSION_MINOR}.99), python3-numpy")
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-dask, python3-distributed, python3-xarray")
set(CPACK_COMPONENT_PYTHON_DEPENDS cli)
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/python3-bowmend.prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME bowmend-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION science)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "sample swaths with the bow-tie effect, for trying Bowmend\n${BOWMEND_ABOUT}\n.\nThis package holds bowmend-swathgen, which draws swath pictures with the\nbow-tie effect of any resolution class, and bowmend-l1bgen, which writes a\nMODIS Level 1B-like HDF4 granule.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME bowmend)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "window to ${BOWMEND_SUMMARY_TAIL}\n${BOWMEND_ABOUT}\n.\nThis package holds the window, which shows the image before and after side\nby side, with its desktop entry, icon, built-in sample and manual page.")

# The window reads science files through the GDAL reader the command line's package holds.
set(CPACK_COMPONENT_WINDOW_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Debian's policy: every package carries the licence and the changelog in its doc folder.
set(BOWMEND_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${BOWMEND_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${BOWMEND_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(bowmend_changelog ALL DEPENDS ${BOWMEND_CHANGELOG_GZ})

set(CPACK_COMPONENTS_ALL cli tools)
if(BOWMEND_WINDOW)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
if(BOWMEND_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${BOWMEND_CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component})
endforeach()
include(CPack)
