# OpenSSL is a peer of the measurement only; the library never links it.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(bench_${name} PRIVATE OpenSSL::Crypto)
