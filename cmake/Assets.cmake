# Fonts of the theme: copied from the Debian font packages into the asset folder of the build at build time,
# each family with its licence text, then embedded into the app library so that the program and the tests
# find them wherever they run from (":/assets/fonts/...").
set(VERALLO_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)

set(_font_copies
    "/usr/share/fonts/opentype/inter/Inter-Regular.otf|fonts/Inter-Regular.otf"
    "/usr/share/fonts/opentype/inter/Inter-Medium.otf|fonts/Inter-Medium.otf"
    "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf|fonts/Inter-SemiBold.otf"
    "/usr/share/fonts/opentype/inter/Inter-Bold.otf|fonts/Inter-Bold.otf"
    "/usr/share/doc/fonts-inter/copyright|fonts/Inter-LICENSE.txt"
    "/usr/share/fonts/opentype/sora/Sora-Regular.otf|fonts/Sora-Regular.otf"
    "/usr/share/fonts/opentype/sora/Sora-SemiBold.otf|fonts/Sora-SemiBold.otf"
    "/usr/share/fonts/opentype/sora/Sora-Bold.otf|fonts/Sora-Bold.otf"
    "/usr/share/doc/fonts-sora/copyright|fonts/Sora-LICENSE.txt"
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf|fonts/VrIcons.ttf"
    "/usr/share/doc/fonts-material-design-icons-iconfont/copyright|fonts/VrIcons-LICENSE.txt")

set(VERALLO_FONT_ASSETS)
foreach(entry IN LISTS _font_copies)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 source)
    list(GET parts 1 target)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "Missing ${source}: run scripts/install-deps (fonts-inter, fonts-sora, "
                            "fonts-material-design-icons-iconfont)")
    endif()
    set(output ${VERALLO_ASSET_DIR}/${target})
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
        DEPENDS ${source}
        COMMENT "Asset ${target}"
        VERBATIM)
    list(APPEND VERALLO_FONT_ASSETS ${output})
endforeach()
set_source_files_properties(${VERALLO_FONT_ASSETS} PROPERTIES GENERATED TRUE)
add_custom_target(verallo_font_assets DEPENDS ${VERALLO_FONT_ASSETS})

function(verallo_embed_font_assets target)
    add_dependencies(${target} verallo_font_assets)
    qt_add_resources(${target} verallo_fonts PREFIX "/assets" BASE ${VERALLO_ASSET_DIR}
        FILES ${VERALLO_FONT_ASSETS})
endfunction()
