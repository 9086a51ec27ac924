# Installs the build into WORK/root with DESTDIR and runs what was installed: the information
# options, then the application offscreen on a generated universe, given by --home and found in
# the user's data folder.
include(${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake)
file(REMOVE_RECURSE ${WORK})

set(ENV{DESTDIR} ${WORK}/root)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
unset(ENV{DESTDIR})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${err}")
endif()
set(prefix ${WORK}/root/usr)
foreach(f IN LISTS INSTALLED_FILES)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# Nothing of the test's own user is read or written.
set(ENV{HOME} ${WORK}/user)
set(ENV{XDG_DATA_HOME} ${WORK}/user/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/user/config)
set(ENV{QT_QPA_PLATFORM} offscreen)

function(run expected_rc)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 180)
  if(NOT rc STREQUAL expected_rc)
    message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_in text what)
  string(FIND "${text}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "\"${what}\" not found in:\n${text}")
  endif()
endfunction()

run(0 ${prefix}/bin/qormap --version)
expect_in("${out}" "${VERSION}")
run(0 ${prefix}/bin/qormap-cli --help)
expect_in("${out}" "Usage: qormap-cli")

run(0 ${prefix}/bin/qormap-genuniverse --preset tiny --out ${WORK}/universe)
run(0 ${prefix}/bin/qormap --home ${WORK}/universe --quit-after-load)
file(READ ${WORK}/universe/VUDoza.log log)
expect_in("${log}" "given by --home")

# Without --home the installed program uses the user's data folder, made on the first start
# (which ends on the missing map.db, naming it) ...
set(data $ENV{XDG_DATA_HOME}/qormap)
run(1 ${prefix}/bin/qormap --quit-after-load)
expect_in("${out}" "${data}/map.db")
if(NOT IS_DIRECTORY ${data})
  message(FATAL_ERROR "the user's data folder ${data} was not created")
endif()
# ... and starts there once it holds a universe.
file(COPY ${WORK}/universe/map.db DESTINATION ${data})
run(0 ${prefix}/bin/qormap --quit-after-load)
file(READ ${data}/VUDoza.log log)
expect_in("${log}" "home folder ${data}: the user's data folder")
