# The build settings of `Env`. Values come from -D options, else from the file .env at the top of the tree
# (KEY=VALUE lines, see .env.example).
set(_env_file ${CMAKE_SOURCE_DIR}/.env)
set(_env_api_url "")
if(EXISTS ${_env_file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_env_file})
    file(STRINGS ${_env_file} _env_lines REGEX "^[ \t]*API_URL[ \t]*=")
    foreach(_line IN LISTS _env_lines)
        string(REGEX REPLACE "^[ \t]*API_URL[ \t]*=[ \t]*\"?([^\"]*)\"?[ \t]*$" "\\1" _env_api_url "${_line}")
    endforeach()
endif()

set(VERALLO_API_URL "${_env_api_url}" CACHE STRING
    "Env.apiUrl: the backend base URL (https; http only to a loopback address). Empty: not configured.")

if(NOT VERALLO_API_URL STREQUAL "")
    set(_loopback_host "(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])")
    if(VERALLO_API_URL MATCHES "^https://[^/?#@ ]+(/[^?# ]*)?$")
        # accepted
    elseif(VERALLO_API_URL MATCHES "^http://${_loopback_host}(:[0-9]+)?(/[^?# ]*)?$")
        # a local test backend
    else()
        message(FATAL_ERROR
            "VERALLO_API_URL (Env.apiUrl) must be an https:// address, or http:// to a loopback address "
            "(127.0.0.0/8, localhost, [::1]); got \"${VERALLO_API_URL}\".")
    endif()
endif()

set(VERALLO_SUPPORT_EMAIL "soporte@verallo.app" CACHE STRING
    "The support e-mail address that ends some error texts.")
