// The fixed property tags the model itself sets or reads ([MS-OXPROPS] canonical names in the MAPI
// spelling). Text tags are given in their Unicode form, the form the model stores.
#pragma once

#include "store/model/prop_types.h"

namespace velmarq::store {

// Messages.
inline constexpr PropTag PR_MESSAGE_CLASS = 0x001A001F;
inline constexpr PropTag PR_IMPORTANCE = 0x00170003;
inline constexpr PropTag PR_PRIORITY = 0x00260003;
inline constexpr PropTag PR_SENSITIVITY = 0x00360003;
inline constexpr PropTag PR_SUBJECT = 0x0037001F;
inline constexpr PropTag PR_SUBJECT_PREFIX = 0x003D001F;
inline constexpr PropTag PR_SENT_REPRESENTING_NAME = 0x0042001F;
inline constexpr PropTag PR_SENDER_NAME = 0x0C1A001F;
inline constexpr PropTag PR_SENT_REPRESENTING_ADDRTYPE = 0x0064001F;
inline constexpr PropTag PR_SENT_REPRESENTING_EMAIL_ADDRESS = 0x0065001F;
inline constexpr PropTag PR_SENDER_ADDRTYPE = 0x0C1E001F;
inline constexpr PropTag PR_SENDER_EMAIL_ADDRESS = 0x0C1F001F;
inline constexpr PropTag PR_SENDER_SMTP_ADDRESS = 0x5D01001F;
inline constexpr PropTag PR_SENT_REPRESENTING_SMTP_ADDRESS = 0x5D02001F;
inline constexpr PropTag PR_CLIENT_SUBMIT_TIME = 0x00390040;
inline constexpr PropTag PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
inline constexpr PropTag PR_INTERNET_MESSAGE_ID = 0x1035001F;
inline constexpr PropTag PR_INTERNET_REFERENCES = 0x1039001F;
inline constexpr PropTag PR_IN_REPLY_TO_ID = 0x1042001F;
inline constexpr PropTag PR_DISPLAY_BCC = 0x0E02001F;
inline constexpr PropTag PR_DISPLAY_CC = 0x0E03001F;
inline constexpr PropTag PR_DISPLAY_TO = 0x0E04001F;
inline constexpr PropTag PR_MESSAGE_FLAGS = 0x0E070003;
inline constexpr PropTag PR_NORMALIZED_SUBJECT = 0x0E1D001F;
inline constexpr PropTag PR_RTF_IN_SYNC = 0x0E1F000B;
inline constexpr PropTag PR_BODY = 0x1000001F;
inline constexpr PropTag PR_RTF_COMPRESSED = 0x10090102;
inline constexpr PropTag PR_HTML = 0x10130102;
inline constexpr PropTag PR_FLAG_STATUS = 0x10900003;
inline constexpr PropTag PR_INTERNET_CPID = 0x3FDE0003;

// Recipients.
inline constexpr PropTag PR_RECIPIENT_TYPE = 0x0C150003;
inline constexpr PropTag PR_OBJECT_TYPE = 0x0FFE0003;
inline constexpr PropTag PR_ENTRYID = 0x0FFF0102;
inline constexpr PropTag PR_ROWID = 0x30000003;
inline constexpr PropTag PR_DISPLAY_NAME = 0x3001001F;
inline constexpr PropTag PR_ADDRTYPE = 0x3002001F;
inline constexpr PropTag PR_EMAIL_ADDRESS = 0x3003001F;
inline constexpr PropTag PR_SEARCH_KEY = 0x300B0102;
inline constexpr PropTag PR_DISPLAY_TYPE = 0x39000003;
inline constexpr PropTag PR_SMTP_ADDRESS = 0x39FE001F;
inline constexpr PropTag PR_TRANSMITABLE_DISPLAY_NAME = 0x3A20001F;
inline constexpr PropTag PR_RECIPIENT_FLAGS = 0x5FFD0003;

// Attachments.
inline constexpr PropTag PR_ATTACH_SIZE = 0x0E200003;
inline constexpr PropTag PR_ATTACH_NUM = 0x0E210003;
inline constexpr PropTag PR_ATTACH_DATA_BIN = 0x37010102;
inline constexpr PropTag PR_ATTACH_EXTENSION = 0x3703001F;
inline constexpr PropTag PR_ATTACH_FILENAME = 0x3704001F;
inline constexpr PropTag PR_ATTACH_METHOD = 0x37050003;
inline constexpr PropTag PR_ATTACH_LONG_FILENAME = 0x3707001F;
inline constexpr PropTag PR_RENDERING_POSITION = 0x370B0003;
inline constexpr PropTag PR_ATTACH_MIME_TAG = 0x370E001F;
inline constexpr PropTag PR_ATTACH_CONTENT_ID = 0x3712001F;
inline constexpr PropTag PR_ATTACH_CONTENT_LOCATION = 0x3713001F;
inline constexpr PropTag PR_ATTACHMENT_CONTACTPHOTO = 0x7FFF000B;

// Values of PR_ATTACH_METHOD, PR_OBJECT_TYPE, PR_DISPLAY_TYPE and PR_RECIPIENT_FLAGS.
inline constexpr std::int32_t ATTACH_BY_VALUE = 1;
inline constexpr std::int32_t ATTACH_EMBEDDED_MSG = 5;
inline constexpr std::int32_t ATTACH_OLE = 6;
inline constexpr std::int32_t MAPI_MAILUSER = 6;
inline constexpr std::int32_t DT_MAILUSER = 0;
inline constexpr std::int32_t recipSendable = 0x00000001;

}  // namespace velmarq::store
