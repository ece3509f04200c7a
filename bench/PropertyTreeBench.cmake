# The peers: boost::property_tree (headers) and nlohmann::json.
find_package(nlohmann_json REQUIRED)
target_link_libraries(bench_${name} PRIVATE nlohmann_json::nlohmann_json)
