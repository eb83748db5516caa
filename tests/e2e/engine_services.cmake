# The engine's HTTP client is tested against an in-process cpp-httplib server.
if(TARGET engine_tests)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  target_link_libraries(engine_tests PRIVATE PkgConfig::CPP_HTTPLIB)
endif()
