# What the browser build needs from Debian's emscripten: C++20 with its older C++ library
# (shims in compat/), native wasm exceptions (the driver and the JSON reader throw), tail
# calls (coroutines hand over with them), and the two header-only libraries we use, seen
# through a folder of their own so no host header leaks into the wasm build.
set(RF_WEB_FLAGS -fwasm-exceptions -mtail-call -msimd128)
add_compile_options(${RF_WEB_FLAGS})
add_link_options(${RF_WEB_FLAGS})
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)

set(RF_WEB_INCLUDE ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${RF_WEB_INCLUDE})
foreach(lib nlohmann stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${RF_WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${RF_WEB_INCLUDE})

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
