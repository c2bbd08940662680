# quillmark_check_exports(target): a test that the program `target` exports the
# profile functions by name. Nothing calls them directly; the engine finds them
# in the running program, so a linker that dropped them would go unnoticed.
# Apply it to every program that links the engine.
if(WIN32)
    # The names of the export table of a Windows program.
    set(QUILLMARK_LIST_EXPORTS
        "'${CMAKE_OBJDUMP}' -p \"$0\" | sed -n '/Ordinal\\/Name Pointer/,/^$/p'")
else()
    set(QUILLMARK_LIST_EXPORTS "nm -D --defined-only \"$0\"")
endif()

function(quillmark_check_exports target)
    add_test(NAME ${target}.ExportsTheProfileFunctions
        COMMAND sh -c "exports=$(${QUILLMARK_LIST_EXPORTS}) || exit 1
            for name in DfxGetProfileImagePath DfxGetProfilesDirectory; do
                echo \"$exports\" | grep -qw \"$name\" || { echo \"$0 does not export $name\"; exit 1; }
            done"
            $<TARGET_FILE:${target}>)
endfunction()
