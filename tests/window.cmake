# The main window and its image view on Qt's offscreen platform, and the real program
# under a virtual X server.
if(TARGET bowmend_window)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  bowmend_test(window_tests
    SOURCES WindowTest.cpp WindowScrollTest.cpp qvrImageTest.cpp WindowFixture.cpp BMPBuilder.cpp
            TestFiles.cpp
    LIBS bowmend_window Qt6::Test)

  # Exit status 77 means no virtual X server or no tool to drive it: skipped, not failed.
  add_test(NAME window_smoke
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_smoke.sh $<TARGET_FILE:bowmend>
                   ${CMAKE_BINARY_DIR}/sample/sample.1km.bmp ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(window_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 RESOURCE_LOCK xvfb)

  # The same from an installation in a fresh prefix: the installed window finds the
  # installed sample.
  add_test(NAME window_installed_smoke
           COMMAND bash -c "prefix=$(mktemp -d) && \
             '${CMAKE_COMMAND}' --install '${CMAKE_BINARY_DIR}' --prefix \"$prefix\" >/dev/null && \
             '${CMAKE_CURRENT_SOURCE_DIR}/window_smoke.sh' \"$prefix/bin/bowmend\" \
               \"$prefix/share/bowmend/sample.1km.bmp\" \"$prefix/screenshots\"; \
             status=$?; rm -rf \"$prefix\"; exit $status")
  set_tests_properties(window_installed_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 RESOURCE_LOCK xvfb)
endif()
