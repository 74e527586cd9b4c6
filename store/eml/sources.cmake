# The MIME (EML) writer, through GMime.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
target_link_libraries(velmarq_store PRIVATE PkgConfig::GMIME)
target_sources(velmarq_store PRIVATE
  eml/gmime_library.cpp
  eml/header_text.cpp
  eml/part_encoding.cpp
  eml/eml_headers.cpp
  eml/sink_stream.cpp
  eml/bytes_stream.cpp
  eml/eml_writer.cpp
)
