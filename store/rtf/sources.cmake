# The RTF reader.
target_sources(velmarq_store PRIVATE
  rtf/rtf_reader.cpp
  rtf/rtf_fonts.cpp
  rtf/rtf_html.cpp
)
