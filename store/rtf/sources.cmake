# The RTF reader.
target_sources(velmarq_store PRIVATE
  rtf/rtf_reader.cpp
)
