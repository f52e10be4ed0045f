# JPEG reading and writing, and the codec layer under it.
find_package(JPEG REQUIRED)
bowmend_test(jpeg_tests
  SOURCES JpegReadTest.cpp JpegWriteTest.cpp IjlTest.cpp JpegFixtures.cpp JpegCompare.cpp
          TestFiles.cpp
  LIBS bowmend_raster JPEG::JPEG)
