# The MSG writer: messages as Unicode .msg compound files through libgsf.
target_sources(velmarq_store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/msg_properties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gsf_compound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msg_writer.cpp
)
