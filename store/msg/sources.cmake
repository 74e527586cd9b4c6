# The MSG writer: messages as Unicode .msg compound files, written by compound_file; libgsf
# reads the OLE objects copied into them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GSF REQUIRED IMPORTED_TARGET libgsf-1)
target_link_libraries(velmarq_store PRIVATE PkgConfig::GSF)
target_sources(velmarq_store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/msg_properties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compound_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compound_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msg_writer.cpp
)
