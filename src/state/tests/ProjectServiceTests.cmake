# Tests of the project and style-preset services.
zelvo_test(zelvo_project_service_tests
  SOURCES
    ProjectServiceTests.cpp
    StylePresetServiceTests.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/CoreTestEnvironment.cpp
  DEPS zelvo_state zelvo_state_testing zelvo_platform_core_testing zelvo_platform_media_testing)
