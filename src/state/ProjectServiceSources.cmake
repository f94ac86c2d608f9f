# Project and style-preset services, kept in their own list. Their panels are awaited as coroutines.
find_package(QCoro6 REQUIRED COMPONENTS Core)
set(ZELVO_STATE_PROJECT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MediaKind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaNotice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StylePresetService.cpp)
cmake_language(DEFER CALL target_link_libraries zelvo_state PUBLIC QCoro6::Core)
