#include "store/pst/table_templates.h"

#include <array>

#include "store/model/prop_types.h"

namespace velmarq::store {

namespace {

using C = pst::ColumnToWrite;

constexpr std::array kHierarchy{
    C{0x0E30, PT_LONG},     // PidTagReplItemid
    C{0x0E33, PT_I8},       // PidTagReplChangenum
    C{0x0E34, PT_BINARY},   // PidTagReplVersionHistory
    C{0x0E38, PT_LONG},     // PidTagReplFlags
    C{0x3001, PT_UNICODE},  // PidTagDisplayName
    C{0x3602, PT_LONG},     // PidTagContentCount
    C{0x3603, PT_LONG},     // PidTagContentUnreadCount
    C{0x360A, PT_BOOLEAN},  // PidTagSubfolders
    C{0x3613, PT_UNICODE},  // PidTagContainerClass
    C{0x6635, PT_LONG},     // PidTagPstHiddenCount
    C{0x6636, PT_LONG},     // PidTagPstHiddenUnread
};

constexpr std::array kContents{
    C{0x0017, PT_LONG},     // PidTagImportance
    C{0x001A, PT_UNICODE},  // PidTagMessageClass
    C{0x0036, PT_LONG},     // PidTagSensitivity
    C{0x0037, PT_UNICODE},  // PidTagSubject
    C{0x0039, PT_SYSTIME},  // PidTagClientSubmitTime
    C{0x0042, PT_UNICODE},  // PidTagSentRepresentingName
    C{0x0057, PT_BOOLEAN},  // PidTagMessageToMe
    C{0x0058, PT_BOOLEAN},  // PidTagMessageCcMe
    C{0x0070, PT_UNICODE},  // PidTagConversationTopic
    C{0x0071, PT_BINARY},   // PidTagConversationIndex
    C{0x0E03, PT_UNICODE},  // PidTagDisplayCc
    C{0x0E04, PT_UNICODE},  // PidTagDisplayTo
    C{0x0E06, PT_SYSTIME},  // PidTagMessageDeliveryTime
    C{0x0E07, PT_LONG},     // PidTagMessageFlags
    C{0x0E08, PT_LONG},     // PidTagMessageSize
    C{0x0E17, PT_LONG},     // PidTagMessageStatus
    C{0x0E30, PT_LONG},     // PidTagReplItemid
    C{0x0E33, PT_I8},       // PidTagReplChangenum
    C{0x0E34, PT_BINARY},   // PidTagReplVersionHistory
    C{0x0E38, PT_LONG},     // PidTagReplFlags
    C{0x0E3C, PT_BINARY},   // PidTagReplCopiedfromVersionhistory
    C{0x0E3D, PT_BINARY},   // PidTagReplCopiedfromItemid
    C{0x1097, PT_LONG},     // PidTagItemTemporaryFlags
    C{0x3008, PT_SYSTIME},  // PidTagLastModificationTime
    C{0x65C6, PT_LONG},     // PidTagSecureSubmitFlags
};

constexpr std::array kAssocContents{
    C{0x001A, PT_UNICODE},  // PidTagMessageClass
    C{0x0E07, PT_LONG},     // PidTagMessageFlags
    C{0x0E17, PT_LONG},     // PidTagMessageStatus
    C{0x3001, PT_UNICODE},  // PidTagDisplayName
    C{0x67F1, PT_LONG},     // PidTagLtpParentNid
    C{0x6803, PT_BOOLEAN},  // PidTagSendOutlookRecallReport
    C{0x7003, PT_LONG},     // PidTagViewDescriptorFlags
    C{0x7006, PT_UNICODE},  // PidTagViewDescriptorName
    C{0x7007, PT_LONG},     // PidTagViewDescriptorVersion
};

constexpr std::array kSearchContents{
    C{0x0017, PT_LONG},    C{0x001A, PT_UNICODE}, C{0x0036, PT_LONG},
    C{0x0037, PT_UNICODE}, C{0x0039, PT_SYSTIME}, C{0x0042, PT_UNICODE},
    C{0x0057, PT_BOOLEAN}, C{0x0058, PT_BOOLEAN}, C{0x0070, PT_UNICODE},
    C{0x0071, PT_BINARY},  C{0x0E03, PT_UNICODE}, C{0x0E04, PT_UNICODE},
    C{0x0E06, PT_SYSTIME}, C{0x0E07, PT_LONG},    C{0x0E08, PT_LONG},
    C{0x0E17, PT_LONG},    C{0x1097, PT_LONG},    C{0x3008, PT_SYSTIME},
    C{0x65C6, PT_LONG},    C{0x67F1, PT_LONG},  // PidTagLtpParentNid: the folder that holds the
                                                // message
};

constexpr std::array kRecipients{
    C{0x0C15, PT_LONG},     // PidTagRecipientType
    C{0x0E0F, PT_BOOLEAN},  // PidTagResponsibility
    C{0x0FF9, PT_BINARY},   // PidTagRecordKey
    C{0x0FFE, PT_LONG},     // PidTagObjectType
    C{0x0FFF, PT_BINARY},   // PidTagEntryId
    C{0x3001, PT_UNICODE},  // PidTagDisplayName
    C{0x3002, PT_UNICODE},  // PidTagAddressType
    C{0x3003, PT_UNICODE},  // PidTagEmailAddress
    C{0x300B, PT_BINARY},   // PidTagSearchKey
    C{0x3900, PT_LONG},     // PidTagDisplayType
    C{0x39FF, PT_UNICODE},  // PidTag7BitDisplayName
    C{0x3A40, PT_BOOLEAN},  // PidTagSendRichInfo
};

constexpr std::array kAttachments{
    C{0x0E20, PT_LONG},     // PidTagAttachSize
    C{0x3704, PT_UNICODE},  // PidTagAttachFilename
    C{0x3705, PT_LONG},     // PidTagAttachMethod
    C{0x370B, PT_LONG},     // PidTagRenderingPosition
};

}  // namespace

std::span<const pst::ColumnToWrite> tableColumns(TableKind kind) {
    switch (kind) {
        case TableKind::Hierarchy:
            return kHierarchy;
        case TableKind::Contents:
            return kContents;
        case TableKind::AssocContents:
            return kAssocContents;
        case TableKind::SearchContents:
            return kSearchContents;
        case TableKind::Recipients:
            return kRecipients;
        case TableKind::Attachments:
            return kAttachments;
    }
    return {};
}

}  // namespace velmarq::store
