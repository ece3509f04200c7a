# The peer resolves frames through the same libbacktrace, so both sides print function, file and
# line.
target_compile_definitions(bench_${name} PRIVATE BOOST_STACKTRACE_USE_BACKTRACE)
target_include_directories(bench_${name} PRIVATE ${ZELVAN_BACKTRACE_INCLUDE})
target_link_libraries(bench_${name} PRIVATE zelvan_backtrace ${CMAKE_DL_LIBS})
