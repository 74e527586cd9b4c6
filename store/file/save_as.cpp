#include "store/file/save_as.h"

#include "store/model/store_error.h"

namespace velmarq::store {

SaveAsLeftOut saveMessageAs(const MapiMessage& message, const std::filesystem::path& path,
                            SaveAsFormat format, const OutputWrapper& wrap) {
    switch (format) {
        case SaveAsFormat::Msg:
            return saveMsgFile(message, path, wrap);
        case SaveAsFormat::Eml:
        case SaveAsFormat::Rtf:
        case SaveAsFormat::Html:
            break;
    }
    throw StoreError(StoreErrorCode::InvalidState,
                     "no writer for the format of " + path.string() + " yet");
}

}  // namespace velmarq::store
