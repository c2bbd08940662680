# Header-only libraries from Debian's packages (nlohmann-json, CLI11). On Linux
# they come as CMake packages; a Windows build by mingw-w64 looks only in its own
# root, so there a folder of the build links to just the one folder of headers,
# and nothing else of /usr/include comes in.
function(quillmark_header_only target package cmake_target header_dir)
    if(CMAKE_CROSSCOMPILING)
        set(root ${CMAKE_BINARY_DIR}/header-only)
        file(MAKE_DIRECTORY ${root})
        if(NOT EXISTS ${root}/${header_dir})
            file(CREATE_LINK /usr/include/${header_dir} ${root}/${header_dir} SYMBOLIC)
        endif()
        target_include_directories(${target} SYSTEM PRIVATE ${root})
    else()
        find_package(${package} REQUIRED)
        target_link_libraries(${target} PRIVATE ${cmake_target})
    endif()
endfunction()
