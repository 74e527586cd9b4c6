/*
 * Picks the writer for the requested format and hands it the message, the path and the output
 * wrapper; the RTF and HTML writers also get the header labels. Only the MSG writer reports what
 * it left out, the others give an empty result.
 */
#include "store/file/save_as.h"

#include "store/eml/eml_writer.h"
#include "store/mail_file/html_file_writer.h"
#include "store/mail_file/rtf_file_writer.h"
#include "store/model/store_error.h"

namespace velmarq::store {

SaveAsLeftOut saveMessageAs(const MapiMessage& message, const std::filesystem::path& path,
                            SaveAsFormat format, const MailFileOptions& options) {
    switch (format) {
        case SaveAsFormat::Msg:
            return saveMsgFile(message, path, options.wrapOutput);
        case SaveAsFormat::Eml:
            WriteEmlFile(message, path, options.wrapOutput);
            return {};
        case SaveAsFormat::Rtf:
            writeRtfFile(message, path, options);
            return {};
        case SaveAsFormat::Html:
            writeHtmlFile(message, path, options);
            return {};
    }
    // Reached only for a value that none of the cases names.
    throw StoreError(StoreErrorCode::InvalidState,
                     "no writer for the format of " + path.string() + " yet");
}

}  // namespace velmarq::store
