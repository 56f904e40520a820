# vm_read_whiteboard(FILE): reads the floors of architecture/whiteboard.json into the
# caller's scope:
#   VM_FLOOR_FOLDERS          every folder, lowest floor first
#   VM_FLOOR_OF_<folder>      its floor's number
#   VM_MAY_INCLUDE_<folder>   the folders it may include besides itself
# Used by the build (the order of the subsystems) and by the include-graph check.
macro(vm_read_whiteboard board_file)
  file(READ ${board_file} _vm_board)
  set(VM_FLOOR_FOLDERS)
  string(JSON _vm_floor_count LENGTH "${_vm_board}" floors)
  math(EXPR _vm_last_floor "${_vm_floor_count} - 1")
  foreach(_vm_f RANGE ${_vm_last_floor})
    string(JSON _vm_level GET "${_vm_board}" floors ${_vm_f} floor)
    string(JSON _vm_members GET "${_vm_board}" floors ${_vm_f} folders)
    string(JSON _vm_member_count LENGTH "${_vm_members}")
    math(EXPR _vm_last_member "${_vm_member_count} - 1")
    foreach(_vm_m RANGE ${_vm_last_member})
      string(JSON _vm_folder MEMBER "${_vm_members}" ${_vm_m})
      list(APPEND VM_FLOOR_FOLDERS ${_vm_folder})
      set(VM_FLOOR_OF_${_vm_folder} ${_vm_level})
      set(VM_MAY_INCLUDE_${_vm_folder})
      string(JSON _vm_allowed_count LENGTH "${_vm_members}" ${_vm_folder} may_include)
      if(_vm_allowed_count GREATER 0)
        math(EXPR _vm_last_allowed "${_vm_allowed_count} - 1")
        foreach(_vm_a RANGE ${_vm_last_allowed})
          string(JSON _vm_dep GET "${_vm_members}" ${_vm_folder} may_include ${_vm_a})
          list(APPEND VM_MAY_INCLUDE_${_vm_folder} ${_vm_dep})
        endforeach()
      endif()
    endforeach()
  endforeach()
endmacro()
