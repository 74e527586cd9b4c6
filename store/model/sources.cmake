# The message model and the object model the writers drive, with its recording fake.
target_sources(velmarq_store PRIVATE
  model/guid.cpp
  model/store_error.cpp
  model/file_time.cpp
  model/prop_value.cpp
  model/named_prop.cpp
  model/property_map.cpp
  model/mapi_message.cpp
  model/property_target.cpp
  model/utf.cpp
  model/subject.cpp
  model/html_text.cpp
  model/html_body.cpp
  model/rtf_wrap.cpp
  model/mime_types.cpp
  model/entry_id.cpp
  model/recipient_row.cpp
  model/dist_list_members.cpp
  model/message_text.cpp
  model/item_properties.cpp
  model/class_fields.cpp
  model/contact_fields.cpp
  model/task_fields.cpp
  model/note_and_list_fields.cpp
)
