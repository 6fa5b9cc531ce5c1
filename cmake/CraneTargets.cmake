# Shared helpers for tests: every test runs through the isolation launcher, which gives it
# a private network namespace with its own brokers on 127.0.0.1:1883 and 127.0.0.1:22222.

set(CRANE_TEST_LAUNCHER ${CMAKE_SOURCE_DIR}/tests/support/isolated-test)

# crane_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [ENV VAR=value ...] [QUICK])
function(crane_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    # QtTest's own main hands other threads' messages to its logger on their threads, where it
    # can crash: every test runs through TestSupport::execTests (tests/support/testmain.h).
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(path ${source} ABSOLUTE)
        if(path MATCHES "\\.cpp$" AND EXISTS ${path})
            file(STRINGS ${path} own_main REGEX "QTEST_(GUILESS_|APPLESS_)?MAIN\\(|QTest::qExec\\(")
            if(own_main)
                message(FATAL_ERROR "${source}: use CRANE_TEST_MAIN and its kin or "
                                    "TestSupport::execTests (tests/support/testmain.h)")
            endif()
        endif()
    endforeach()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test testsupport ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        CRANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        CRANE_BINARY_DIR="${CMAKE_BINARY_DIR}"
        CRANE_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
    add_test(NAME ${name} COMMAND ${CRANE_TEST_LAUNCHER} $<TARGET_FILE:${name}>)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;LC_ALL=C.UTF-8;CRANE_ONVIF_DISCOVERY_MS=300;${ARG_ENV}")
endfunction()

# crane_use_test_peers(<peer> ...): adds the fakes under tests/peers/<peer> once, whichever test
# folder asks for them first, built into tests/peers/<peer> of the build folder.
function(crane_use_test_peers)
    foreach(peer IN LISTS ARGN)
        get_property(added GLOBAL PROPERTY CRANE_TEST_PEER_${peer})
        if(NOT added)
            set_property(GLOBAL PROPERTY CRANE_TEST_PEER_${peer} TRUE)
            add_subdirectory(${CMAKE_SOURCE_DIR}/tests/peers/${peer}
                             ${CMAKE_BINARY_DIR}/tests/peers/${peer})
        endif()
    endforeach()
endfunction()
