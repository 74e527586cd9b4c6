# Mail saved as RTF and HTML files.
target_sources(velmarq_store PRIVATE
  mail_file/header_lines.cpp
  mail_file/new_file.cpp
  mail_file/rtf_file_writer.cpp
  mail_file/html_file_writer.cpp
)
