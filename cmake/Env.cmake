# The build settings of `Env`. Values come from -D options, else from the file .env at the top of the tree
# (KEY=VALUE lines, see .env.example).
set(_env_file ${CMAKE_SOURCE_DIR}/.env)
set(_env_API_URL "")
set(_env_RATE_SERVICE_URL "")
set(_env_CATALOG_URL "")
if(EXISTS ${_env_file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_env_file})
    foreach(_key IN ITEMS API_URL RATE_SERVICE_URL CATALOG_URL)
        file(STRINGS ${_env_file} _env_lines REGEX "^[ \t]*${_key}[ \t]*=")
        foreach(_line IN LISTS _env_lines)
            string(REGEX REPLACE "^[ \t]*${_key}[ \t]*=[ \t]*\"?([^\"]*)\"?[ \t]*$" "\\1" _env_${_key} "${_line}")
        endforeach()
    endforeach()
endif()

# A service address must be https, or http to a loopback address (a local test backend); empty is allowed.
function(verallo_check_service_url variable)
    set(_url "${${variable}}")
    if(_url STREQUAL "")
        return()
    endif()
    set(_loopback_host "(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])")
    if(_url MATCHES "^https://[^/?#@ ]+(/[^?# ]*)?$")
        # accepted
    elseif(_url MATCHES "^http://${_loopback_host}(:[0-9]+)?(/[^?# ]*)?$")
        # a local test backend
    else()
        message(FATAL_ERROR
            "${variable} must be an https:// address, or http:// to a loopback address "
            "(127.0.0.0/8, localhost, [::1]); got \"${_url}\".")
    endif()
endfunction()

set(VERALLO_API_URL "${_env_API_URL}" CACHE STRING
    "Env.apiUrl: the backend base URL (https; http only to a loopback address). Empty: not configured.")
verallo_check_service_url(VERALLO_API_URL)

set(VERALLO_RATE_SERVICE_URL "${_env_RATE_SERVICE_URL}" CACHE STRING
    "Env.rateServiceUrl: the maker's web service that refreshes the automatic exchange rate (https; http only \
to a loopback address). Empty: the refresh is never requested.")
verallo_check_service_url(VERALLO_RATE_SERVICE_URL)

set(VERALLO_CATALOG_URL "${_env_CATALOG_URL}" CACHE STRING
    "The public catalogue site's address, without a trailing slash (https; http only to a loopback address). \
Empty: the backend's base URL.")
verallo_check_service_url(VERALLO_CATALOG_URL)

set(VERALLO_WINDOWS_UPDATE_KEY "" CACHE STRING
    "The Ed25519 public key (Base64 of its 32 bytes) that signs the Windows release feed. Empty: the Windows \
build never stages an update.")

set(VERALLO_SUPPORT_EMAIL "soporte@verallo.app" CACHE STRING
    "The support e-mail address that ends some error texts.")

# The other support contacts the help screen shows. The phone is written as people read it; its digits form
# the WhatsApp chat link. The profile links must be https.
set(VERALLO_SUPPORT_WHATSAPP "+53 5 555 0123" CACHE STRING
    "The support WhatsApp number, in its display form.")
set(VERALLO_SUPPORT_INSTAGRAM_URL "https://www.instagram.com/verallo.app" CACHE STRING
    "The maker's Instagram page (https).")
set(VERALLO_SUPPORT_FACEBOOK_URL "https://www.facebook.com/verallo.app" CACHE STRING
    "The maker's Facebook page (https).")
foreach(_link IN ITEMS VERALLO_SUPPORT_INSTAGRAM_URL VERALLO_SUPPORT_FACEBOOK_URL)
    if(NOT "${${_link}}" MATCHES "^https://[^/?#@ ]+(/[^?# ]*)?$")
        message(FATAL_ERROR "${_link} must be an https:// address; got \"${${_link}}\".")
    endif()
endforeach()
if(NOT VERALLO_SUPPORT_WHATSAPP MATCHES "[0-9]")
    message(FATAL_ERROR "VERALLO_SUPPORT_WHATSAPP must hold the number's digits; got \"${VERALLO_SUPPORT_WHATSAPP}\".")
endif()
