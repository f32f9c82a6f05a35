# The folders of src/ from the bottom of the stack to its top. A folder uses only folders of the
# steps before its own; folders that share a step (separated by "|") do not use each other.
set(PAVREL_LAYERS
    "async|unwind"
    "platform"
    "interface"
    "ui"
    "diagnostics"
    "statistics"
    "adb"
    "device"
    "media"
    "settings"
    "connection|browser|photo"
    "app"
)

# The step of `folder` in PAVREL_LAYERS, or -1 when the folder is not listed.
function(pavrel_layer_of folder result)
    set(step 0)
    foreach(layer IN LISTS PAVREL_LAYERS)
        string(REPLACE "|" ";" members "${layer}")
        if(folder IN_LIST members)
            set(${result} ${step} PARENT_SCOPE)
            return()
        endif()
        math(EXPR step "${step} + 1")
    endforeach()
    set(${result} -1 PARENT_SCOPE)
endfunction()

# The src/ folder a target is declared in, or nothing for targets outside src/.
function(pavrel_folder_of_target target result)
    get_target_property(directory ${target} SOURCE_DIR)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/src" "${directory}")
    if(relative MATCHES "^\\.\\." OR relative STREQUAL "")
        set(${result} "" PARENT_SCOPE)
        return()
    endif()
    string(REGEX REPLACE "/.*" "" folder "${relative}")
    set(${result} ${folder} PARENT_SCOPE)
endfunction()

function(pavrel_targets_below directory result)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        pavrel_targets_below(${subdirectory} nested)
        list(APPEND targets ${nested})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Fails the configuration when a library of src/ links a library of a folder above its own,
# or of another folder on its own step.
function(pavrel_check_link_layers)
    pavrel_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        pavrel_folder_of_target(${target} folder)
        if(folder STREQUAL "")
            continue()
        endif()
        pavrel_layer_of("${folder}" step)
        if(step EQUAL -1)
            message(FATAL_ERROR "src/${folder} has no place in PAVREL_LAYERS (cmake/PavrelLayers.cmake)")
        endif()
        get_target_property(type ${target} TYPE)
        set(links "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${target} LINK_LIBRARIES)
        endif()
        get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
        foreach(linked IN LISTS links interface_links)
            if(NOT TARGET "${linked}" OR linked MATCHES "::")
                continue()
            endif()
            get_target_property(imported ${linked} IMPORTED)
            if(imported)
                continue()
            endif()
            pavrel_folder_of_target(${linked} linked_folder)
            if(linked_folder STREQUAL "" OR linked_folder STREQUAL folder)
                continue()
            endif()
            pavrel_layer_of("${linked_folder}" linked_step)
            if(linked_step GREATER_EQUAL step)
                message(FATAL_ERROR
                    "${target} (src/${folder}) links ${linked} (src/${linked_folder}), which is "
                    "not below it in PAVREL_LAYERS (cmake/PavrelLayers.cmake)")
            endif()
        endforeach()
    endforeach()
endfunction()
