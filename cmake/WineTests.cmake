# The Windows test programs run under Wine when the build is made on Linux: the
# wrapper runs each one in a prefix of this build's own (made on first use) and
# is the emulator through which ctest starts and lists them.
find_program(QUILLMARK_WINE wine)
if(NOT QUILLMARK_WINE)
    message(STATUS "Wine not found: the Windows test programs are built but not run")
    return()
endif()
set(QUILLMARK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
