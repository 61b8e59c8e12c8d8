# FindNova: libnova, the astronomical algorithms library (Debian: libnova-dev).
#
# Defines Nova::Nova, an imported target carrying the include folder and the library, and
# Nova_FOUND, Nova_INCLUDE_DIR and Nova_LIBRARY. The cross build finds the libnova of the Windows
# libraries' prefix (tools/build-windows-libs.sh) through CMAKE_PREFIX_PATH.
find_path(Nova_INCLUDE_DIR libnova/libnova.h)
find_library(Nova_LIBRARY nova)
mark_as_advanced(Nova_INCLUDE_DIR Nova_LIBRARY)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Nova REQUIRED_VARS Nova_LIBRARY Nova_INCLUDE_DIR)

if(Nova_FOUND AND NOT TARGET Nova::Nova)
    add_library(Nova::Nova UNKNOWN IMPORTED)
    set_target_properties(Nova::Nova PROPERTIES IMPORTED_LOCATION "${Nova_LIBRARY}"
                                                INTERFACE_INCLUDE_DIRECTORIES "${Nova_INCLUDE_DIR}")
endif()
