# The platform layer (qrln_platform, on the scripted engine only) and the
# application library (qrln_app), from QRLN_SRC. Shared by the main build
# and the stand-alone fuzz build, so both compile the same sources.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
# The public suffix list (libpsl): which hosts share a registrable domain.
if(NOT TARGET PkgConfig::PSL)
  pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
endif()
foreach(module GLIB GRAPHICS CURL UUID CANBERRA ICU)
  if(NOT TARGET PkgConfig::${module})
    if(module STREQUAL GLIB)
      pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0)
    elseif(module STREQUAL GRAPHICS)
      pkg_check_modules(GRAPHICS REQUIRED IMPORTED_TARGET cairo gdk-pixbuf-2.0 pangocairo)
    elseif(module STREQUAL CURL)
      pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
    elseif(module STREQUAL CANBERRA)
      # Event sounds.
      pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
    elseif(module STREQUAL ICU)
      # Dates and times written the way the user's locale writes them.
      pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
    else()
      pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
    endif()
  endif()
endforeach()

# Platform layer: the phone's frameworks and the vendors' clients, on Linux
# engines. Knows nothing of the application.
file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS
  ${QRLN_SRC}/platform/foundation/*.cpp ${QRLN_SRC}/platform/graphics/*.cpp
  ${QRLN_SRC}/platform/ui/*.cpp ${QRLN_SRC}/platform/engine/scripted/*.cpp
  ${QRLN_SRC}/platform/services/*.cpp)
# The engine interface itself (not the engines below it: GLOB, not recursive).
file(GLOB ENGINE_INTERFACE_SOURCES CONFIGURE_DEPENDS ${QRLN_SRC}/platform/engine/*.cpp)
add_library(qrln_platform STATIC ${PLATFORM_SOURCES} ${ENGINE_INTERFACE_SOURCES})
target_include_directories(qrln_platform PUBLIC ${QRLN_SRC})
target_link_libraries(qrln_platform PUBLIC PkgConfig::GLIB PkgConfig::GRAPHICS PkgConfig::CURL
  PkgConfig::UUID PkgConfig::CANBERRA PkgConfig::ICU OpenSSL::Crypto nlohmann_json::nlohmann_json pugixml::pugixml Threads::Threads)

# The application itself.
file(GLOB_RECURSE APP_SOURCES CONFIGURE_DEPENDS
  ${QRLN_SRC}/app/*.cpp ${QRLN_SRC}/web/*.cpp ${QRLN_SRC}/share/*.cpp
  ${QRLN_SRC}/screens/*.cpp ${QRLN_SRC}/support/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(qrln_app STATIC ${APP_SOURCES})
target_link_libraries(qrln_app PUBLIC qrln_platform PkgConfig::PSL)
