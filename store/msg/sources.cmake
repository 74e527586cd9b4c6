# The MSG writer: messages as Unicode .msg compound files through libgsf.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GSF REQUIRED IMPORTED_TARGET libgsf-1)
target_link_libraries(velmarq_store PRIVATE PkgConfig::GSF)
target_sources(velmarq_store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/msg_properties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gsf_compound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msg_writer.cpp
)
