// The session, store and folders of the object model the writers drive. A session creates one PST
// store at a path under a display name (what a profile, a message service and a log-on did with
// the automation library) and finalize() writes it out (the log-off). Every operation reports a
// failure by throwing StoreError; a failure of the output file itself has a code of its own
// (isOutputFailure), after which the store takes nothing more.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "store/model/mail_item.h"

namespace velmarq::store {

enum class PstFormat : std::uint8_t { Unicode, Ansi };

class IMailFolder {
  public:
    virtual ~IMailFolder() = default;
    virtual std::string name() const = 0;
    virtual std::string containerClass() const = 0;
    // The child folder of that name (case of A to Z ignored, as MAPI does), or null.
    virtual IMailFolder* findFolder(std::string_view name) = 0;
    virtual IMailFolder& addFolder(std::string_view name, std::string_view containerClass) = 0;
    // A new, unsaved item of that message class bound to this folder.
    virtual std::unique_ptr<IMailItem> addItem(std::string_view messageClass) = 0;
};

class IMailStore {
  public:
    virtual ~IMailStore() = default;
    virtual EntryId storeId() const = 0;
    virtual std::string displayName() const = 0;
    // The IPM subtree, "Top of Personal Folders"; "Deleted Items" is one of its children.
    virtual IMailFolder& topFolder() = 0;
    // The store's root folder, above the top folder: folders a mail program does not show as the
    // user's (search root, views, reminders) live below it, beside the top folder.
    virtual IMailFolder& rootFolder() = 0;
    // The folder the store names as its deleted-items folder, whatever it is called; null when
    // the store has none.
    virtual IMailFolder* wastebasket() = 0;
    // Gives the deleted-items folder another name (the one a source mailbox gave its own).
    // InvalidArgument for an empty name or one another child of its parent has; InvalidState
    // without a deleted-items folder.
    virtual void nameWastebasket(std::string_view name) = 0;
};

class IMailSession {
  public:
    virtual ~IMailSession() = default;
    // The store lives as long as the session. InvalidState when the session has one already.
    virtual IMailStore& createPstStore(const std::filesystem::path& path, PstFormat format,
                                       std::string_view displayName) = 0;
    // InvalidState before createPstStore.
    virtual IMailStore& defaultStore() = 0;
    // A saved item of the store; NotFound when there is none with that entry id.
    virtual std::unique_ptr<IMailItem> getMessageFromId(const EntryId& entryId,
                                                        const EntryId& storeId) = 0;
    // An item saved as a Unicode MSG file at path.
    virtual std::unique_ptr<IMailItem> createMessageFromMsgFile(
        const std::filesystem::path& path) = 0;
    // Writes the store out under its final name. A failure leaves no file at that name and is
    // reported; the session takes no further operations either way.
    virtual void finalize() = 0;
};

}  // namespace velmarq::store
