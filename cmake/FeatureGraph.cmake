# The feature graph: which features of src/features use which. src/features/features.cmake declares it, one
# line a feature; check_feature_graph.cmake holds the tree to it.
#
#   verallo_feature(<name> [USES <feature>...])
#
# A feature may include its own headers, the core's, the app layer's and those of the features it names; the
# features named must form no cycle, directly or through others.

function(verallo_feature name)
    cmake_parse_arguments(PARSE_ARGV 1 FEATURE "" "" "USES")
    if(FEATURE_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "verallo_feature(${name}): unexpected ${FEATURE_UNPARSED_ARGUMENTS} "
                            "(write verallo_feature(${name} USES <feature>...))")
    endif()
    get_property(declared GLOBAL PROPERTY VERALLO_FEATURES)
    if(name IN_LIST declared)
        message(FATAL_ERROR "verallo_feature(${name}) is declared twice")
    endif()
    set_property(GLOBAL APPEND PROPERTY VERALLO_FEATURES ${name})
    list(REMOVE_DUPLICATES FEATURE_USES)
    set_property(GLOBAL PROPERTY VERALLO_FEATURE_USES_${name} "${FEATURE_USES}")
endfunction()

# The features declared, in the order of their declarations.
function(verallo_declared_features out)
    get_property(declared GLOBAL PROPERTY VERALLO_FEATURES)
    set(${out} "${declared}" PARENT_SCOPE)
endfunction()

function(verallo_feature_uses feature out)
    get_property(uses GLOBAL PROPERTY VERALLO_FEATURE_USES_${feature})
    set(${out} "${uses}" PARENT_SCOPE)
endfunction()

# The declared features in layers: the first holds those that use no feature, each next one those that use only
# features of the layers before it. `layers_out` gets one entry a layer, its features joined by commas; when the
# declarations hold a cycle, `cycle_out` gets one of its loops ("a -> b -> a") and the layers stop before it.
function(verallo_feature_layers layers_out cycle_out)
    verallo_declared_features(declared)
    set(left ${declared})
    set(placed "")
    set(layers "")
    while(left)
        set(layer "")
        foreach(feature IN LISTS left)
            verallo_feature_uses(${feature} uses)
            set(ready TRUE)
            foreach(used IN LISTS uses)
                # A name that is no feature is a fault of its own, not a step of the graph.
                if(used IN_LIST declared AND NOT used IN_LIST placed)
                    set(ready FALSE)
                endif()
            endforeach()
            if(ready)
                list(APPEND layer ${feature})
            endif()
        endforeach()
        if(NOT layer)
            break()
        endif()
        list(APPEND placed ${layer})
        list(REMOVE_ITEM left ${layer})
        list(JOIN layer ", " joined)
        list(APPEND layers "${joined}")
    endwhile()

    set(cycle "")
    if(left)
        # Every feature left uses another one left: walking from any of them along such uses comes back to a
        # feature already met, and the walk from there on is the loop.
        list(GET left 0 at)
        set(path "")
        while(NOT at IN_LIST path)
            list(APPEND path ${at})
            verallo_feature_uses(${at} uses)
            foreach(used IN LISTS uses)
                if(used IN_LIST left)
                    set(at ${used})
                    break()
                endif()
            endforeach()
        endwhile()
        list(FIND path ${at} start)
        list(SUBLIST path ${start} -1 loop)
        list(APPEND loop ${at})
        list(JOIN loop " -> " cycle)
    endif()
    set(${layers_out} "${layers}" PARENT_SCOPE)
    set(${cycle_out} "${cycle}" PARENT_SCOPE)
endfunction()
