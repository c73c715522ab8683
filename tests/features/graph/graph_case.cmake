# One case of the feature graph check, on a small tree of its own under WORK: the control tree passes; every
# other case breaks it in one way, and its test matches the fault the check must name.
#   cmake -DCASE=<case> -DWORK=<folder> -DCHECKER=<check_feature_graph.cmake> -P graph_case.cmake
cmake_minimum_required(VERSION 3.25)
set(tree ${WORK}/${CASE})
file(REMOVE_RECURSE ${tree})

function(put path)
    list(JOIN ARGN "\n" text)
    file(WRITE ${tree}/${path} "${text}\n")
endfunction()

# The control: a feature on top of another, an app and a core layer that include no feature.
set(declarations "verallo_feature(base)" "verallo_feature(top USES base)")
put(features/features.h "#pragma once")
put(features/features.cpp "#include \"features/base/data/base_value.h\"" "#include \"features/top/ui/top_screen.h\"")
put(features/base/data/base_value.h "#pragma once" "#include \"core/clock.h\"")
put(features/top/ui/top_screen.h "#pragma once" "#include \"app/ui/button.h\"")
put(features/top/ui/top_screen.cpp "#include \"features/top/ui/top_screen.h\""
    "  #  include \"features/base/data/base_value.h\"")
put(app/ui/button.h "#pragma once" "#include \"core/clock.h\"")
put(core/clock.h "#pragma once")

if(CASE STREQUAL "control")
elseif(CASE STREQUAL "back_include")
    put(features/base/data/base_value.cpp "#include \"features/base/data/base_value.h\""
        "#include \"features/top/ui/top_screen.h\"")
elseif(CASE STREQUAL "cycle")
    set(declarations "verallo_feature(base USES top)" "verallo_feature(middle USES base)"
                     "verallo_feature(top USES middle)")
    put(features/base/data/base_value.cpp "#include \"features/top/ui/top_screen.h\"")
    put(features/middle/middle.h "#include \"features/base/data/base_value.h\"")
    put(features/top/ui/top_middle.cpp "#include \"features/middle/middle.h\"")
elseif(CASE STREQUAL "self_use")
    set(declarations "verallo_feature(base USES base)" "verallo_feature(top USES base)")
elseif(CASE STREQUAL "unknown_use")
    set(declarations "verallo_feature(base)" "verallo_feature(top USES base elsewhere)")
elseif(CASE STREQUAL "unused_use")
    list(APPEND declarations "verallo_feature(side USES base)")
    put(features/side/side.h "#pragma once" "#include \"app/ui/button.h\"")
elseif(CASE STREQUAL "undeclared_folder")
    put(features/extra/data/extra.h "#pragma once")
elseif(CASE STREQUAL "missing_folder")
    list(APPEND declarations "verallo_feature(ghost)")
elseif(CASE STREQUAL "twice_declared")
    list(APPEND declarations "verallo_feature(base)")
elseif(CASE STREQUAL "root_include")
    put(features/base/data/base_value.cpp "#include \"features/features.h\"")
elseif(CASE STREQUAL "app_includes_feature")
    put(app/ui/button.cpp "#include \"app/ui/button.h\"" "#include \"features/top/ui/top_screen.h\"")
elseif(CASE STREQUAL "core_includes_feature")
    put(core/clock.cpp "#include \"features/base/data/base_value.h\"")
else()
    message(FATAL_ERROR "No case ${CASE}")
endif()
put(features/features.cmake ${declarations})

set(SOURCE_DIR ${tree})
include(${CHECKER})
