# Messages saved as files: the file-backed item and the save-as dispatch over the formats.
target_sources(velmarq_store PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/save_as.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_mail_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_session.cpp
)
