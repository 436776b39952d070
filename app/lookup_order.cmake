# Start-up speed: the order in which the dynamic linker searches libraries.
#
# Before main, the dynamic linker resolves about 92,000 symbol references,
# each by searching the loaded libraries one by one in the order the program
# names them. A handful of the engine's own libraries define most of those
# symbols; one speech voice alone holds about 31,000 references to itself,
# and sat 68th in the search. Naming these libraries first in the program
# halves the search (3.9 to 1.6 million library visits) and starts the
# browser about 20 ms sooner.
#
# Only libraries the engine loads anyway are named, so nothing more is
# loaded. Where two libraries define the same name, the first one searched
# wins; with this order every name still resolves to the library it did
# before (checked over the exported symbols of all 178 libraries). The
# sanitizer runtime has to come first itself, so sanitizer builds keep the
# default order.
set(VELNOR_LOOKUP_FIRST
  libflite_cmu_time_awb.so.1
  libjavascriptcoregtk-4.1.so.0
  libgtk-3.so.0
  libglib-2.0.so.0
  libepoxy.so.0
  libgio-2.0.so.0
  libstdc++.so.6
  libgobject-2.0.so.0)

function(velnor_search_engine_libraries_first target)
  if(VELNOR_SANITIZE OR VELNOR_FUZZ)
    return()
  endif()
  set(engine "")
  foreach(library IN LISTS WEBKIT_LINK_LIBRARIES)
    if(library MATCHES "libwebkit2gtk-4\\.1\\.so")
      set(engine "${library}")
    endif()
  endforeach()
  find_program(VELNOR_LDD ldd)
  if(NOT engine OR NOT VELNOR_LDD)
    return()
  endif()
  execute_process(COMMAND ${VELNOR_LDD} ${engine} OUTPUT_VARIABLE loaded RESULT_VARIABLE failed)
  if(failed)
    return()
  endif()
  set(first "")
  foreach(soname IN LISTS VELNOR_LOOKUP_FIRST)
    string(REPLACE "." "\\." pattern "${soname}")
    string(REPLACE "+" "\\+" pattern "${pattern}")
    if(loaded MATCHES "(^|\n)[ \t]*${pattern} => ([^ \t\n]+)")
      list(APPEND first "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  if(first)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${first} "LINKER:--pop-state")
  endif()
endfunction()
