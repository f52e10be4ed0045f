# JPEG reading and writing, and the codec layer under it.
find_package(JPEG REQUIRED)
bowmend_test(jpeg_tests
  SOURCES JPEGReadTest.cpp JPEGHostileTest.cpp JPEGWriteTest.cpp IJLTest.cpp JPEGFixtures.cpp JPEGCompare.cpp
          TestFiles.cpp
  LIBS bowmend_raster JPEG::JPEG)
