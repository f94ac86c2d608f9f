# Every third-party library comes from a Debian package that scripts/setup installs.

find_package(Threads REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg Concurrent Test)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample libavfilter libavdevice)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET
  xcb xcb-shm xcb-randr xcb-xfixes xcb-xinput xcb-composite xcb-ewmh xcb-icccm xcb-xtest xkbcommon-x11)
pkg_check_modules(SYSTEMD IMPORTED_TARGET libsystemd)

if(ZELVO_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
