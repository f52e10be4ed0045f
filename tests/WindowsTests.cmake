# The unit tests of a Windows build: platform, raster, JPEG, engine, streamed runs, the
# scan detection where the swath generator is built, the registry store on the system
# registry, and the window's model. Included by tests/CMakeLists.txt, which defines bowmend_test.

bowmend_test(platform_tests
  SOURCES IPLRemapTest.cpp BusyTest.cpp AtomicFileWin32Test.cpp
  LIBS bowmend_platform)
bowmend_test(raster_tests
  SOURCES ExtBitmapTest.cpp BMPReadTest.cpp BMPHostileTest.cpp BMPWriteTest.cpp
          IPLBridgeTest.cpp
  LIBS bowmend_raster)

find_package(JPEG REQUIRED)
bowmend_test(jpeg_tests
  SOURCES JPEGReadTest.cpp JPEGHostileTest.cpp JPEGWriteTest.cpp IJLTest.cpp JPEGFixtures.cpp
          JPEGCompare.cpp
  LIBS bowmend_raster JPEG::JPEG)

bowmend_test(engine_tests
  SOURCES BandKernelTest.cpp BandWalkTest.cpp BowTieModelTest.cpp StripRemapTest.cpp
          CorrectionRunTest.cpp
          GeometryTest.cpp DarkLinesTest.cpp FileRulesTest.cpp SampleKernelTest.cpp
          SampleCorrectionTest.cpp SampleDisplayTest.cpp ImagePartsTest.cpp
  LIBS bowmend_engine
  # Hundreds of two-thread corrections of parts of small images: plain arithmetic that
  # the Linux run checks, and that Wine's thread starts make take over half a minute.
  SKIP ImageParts.SpansOfEverySizeGiveTheWholeImagesRows:ImageParts.SpansAnywhereGiveTheWholeImagesRows)

bowmend_test(stream_tests
  SOURCES StreamedJobTest.cpp StreamedRunTest.cpp PictureRowsTest.cpp JPEGFixtures.cpp
  LIBS bowmend_engine JPEG::JPEG)

if(TARGET bowmend_swath)
  bowmend_test(detection_tests SOURCES ScanDetectionTest.cpp LIBS bowmend_swath)
endif()

bowmend_test(registry_tests
  SOURCES RegistryTextTest.cpp RegistryWin32Test.cpp
  LIBS bowmend_platform)

# The window's model on a face that draws nothing, its settings in the system registry.
bowmend_test(window_model_tests SOURCES WindowModelTest.cpp LIBS bowmend_window_model)

# The command line under Wine against the Linux build's: the same bytes for BMP and
# JPEG inputs with every option set, names outside the ANSI code page, atomic
# replacement, a read-only output folder.
set(BOWMEND_LINUX_BUILD "" CACHE PATH
    "A Linux build with bowmend-cli and bowmend-swathgen, whose results the Windows command line must match")
if(BOWMEND_LINUX_BUILD)
  add_test(NAME windows_cli_check
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_cli_check.sh ${BOWMEND_LINUX_BUILD}
                   $<TARGET_FILE:bowmend-cli> ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh)
endif()

# The window under Wine on a virtual X server, in a scripted session, against the Linux
# build's command line: the sample, a drop, Save As, a read-only folder, a damaged JPEG,
# a science file; and a screenshot of it after Process.
if(BOWMEND_LINUX_BUILD AND TARGET bowmend)
  add_test(NAME windows_window_check
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows_window_check.sh ${BOWMEND_LINUX_BUILD}
                   $<TARGET_FILE:bowmend> $<TARGET_FILE:bowmend-cli>
                   ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh
                   ${CMAKE_BINARY_DIR}/screenshots/window-windows.png)
  set_tests_properties(windows_window_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
