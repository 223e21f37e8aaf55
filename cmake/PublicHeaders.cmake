# Each library's headers are included as "<folder>/Name.h", and a target sees the folders of the
# libraries it links and no other: every folder gets an include root of its own in the build tree,
# holding one link <folder> → src/<folder>. A file that includes a layer it does not link fails to
# compile.
function(visagist_public_headers target folder)
    set(root ${CMAKE_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    # Made afresh at every configure, so that a moved source tree is followed.
    file(REMOVE ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()
