# Settings that survive between runs: the registry store and the variables without a
# GUI, the self-persisting controls on Qt's offscreen platform.
bowmend_test(registry_tests
  SOURCES RegistryTextTest.cpp RegistryStoreTest.cpp TestFiles.cpp
  LIBS bowmend_platform)
bowmend_test(settings_tests
  SOURCES RegistryVariablesTest.cpp RegistryFormInfoTest.cpp ScreenFitTest.cpp TestFiles.cpp
  LIBS bowmend_settings)

find_package(Qt6 REQUIRED COMPONENTS Test)
bowmend_test(settings_widget_tests
  SOURCES qvrControlsTest.cpp TestFiles.cpp
  LIBS bowmend_settings_widgets Qt6::Test)
