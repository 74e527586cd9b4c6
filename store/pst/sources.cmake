# The PST writer's block layer (NDB): output files, allocation maps, B-tree and data-tree layout,
# and the writer that streams blocks and finishes the file.
target_sources(velmarq_store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/output_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/buffered_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/allocation_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_space.cpp
  ${CMAKE_CURRENT_LIST_DIR}/btree_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ndb_writer.cpp
)
