# The PST writer's block layer (NDB): output files, allocation maps, B-tree and data-tree layout,
# and the writer that streams blocks and finishes the file.
target_sources(velmarq_store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/output_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/direct_write_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/background_flush.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_flush.cpp
  ${CMAKE_CURRENT_LIST_DIR}/publish_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/leftover_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/buffered_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_behind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/block_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/allocation_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_space.cpp
  ${CMAKE_CURRENT_LIST_DIR}/btree_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ndb_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scratch_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/written_blocks.cpp
)
# The messaging layer over it and the object model's PST session.
target_sources(velmarq_store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/prop_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ansi_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/node_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/name_map_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_spill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pst_session.cpp
)
