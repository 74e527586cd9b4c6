// The MIME tree: multipart/mixed (when there are attachments) around the body, the body being
// multipart/alternative (plain, then HTML) when there is HTML, the HTML in multipart/related with
// the images it refers to by content id. GMime writes the tree straight into the output sink.
#include "store/eml/eml_writer.h"

#include <fcntl.h>
#include <gmime/gmime.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "store/eml/bytes_stream.h"
#include "store/eml/eml_headers.h"
#include "store/eml/gmime_library.h"
#include "store/eml/header_text.h"
#include "store/eml/part_encoding.h"
#include "store/eml/sink_stream.h"
#include "store/model/html_body.h"
#include "store/model/message_text.h"
#include "store/model/mime_types.h"
#include "store/model/prop_tags.h"
#include "store/model/store_error.h"
#include "store/model/utf.h"
#include "store/pst/buffered_sink.h"
#include "store/pst/output_file.h"
#include "store/pst/write_error.h"

namespace velmarq::store {
namespace {

using eml::GRef;

// Embedded messages nest as deep as the decoder kept them; past this depth the innermost ones
// are left out rather than risking the stack.
constexpr int kMaxEmbeddingDepth = 64;

void setContentStream(GMimePart* part, GMimeStream* stream) {
    GRef<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
}

void setContent(GMimePart* part, SharedBytes bytes) {
    setContentStream(part, eml::newBytesStream(std::move(bytes)).get());
}

// An attachment's file as a stream GMime reads while it writes the part. Throws StoreError (Io)
// when the file cannot be opened.
GRef<GMimeStream> openFileStream(const std::filesystem::path& path) {
    GError* error = nullptr;
    GMimeStream* stream = g_mime_stream_fs_open(path.c_str(), O_RDONLY | O_CLOEXEC, 0, &error);
    if (stream == nullptr) {
        if (error != nullptr)
            g_error_free(error);
        throw StoreError(StoreErrorCode::Io, "cannot open " + path.string());
    }
    return GRef<GMimeStream>(stream);
}

// Text in its canonical form, CRLF line ends: a base64 part carries its line ends as they are.
std::string withCrlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// UTF-8 whatever GMime would choose, with the transfer encoding it finds best for the text.
GRef<GMimeObject> textPart(std::string_view body, const char* subtype) {
    const auto text = std::make_shared<const std::string>(withCrlf(body));
    GMimePart* part = g_mime_part_new_with_type("text", subtype);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    setContent(part, SharedBytes(text, {reinterpret_cast<const std::uint8_t*>(text->data()),
                                        text->size()}));
    g_mime_part_set_content_encoding(
        part, g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
    return GRef<GMimeObject>(GMIME_OBJECT(part));
}

// The attachment's own name: its long file name, file name or display name; "" without one.
std::string storedAttachmentName(const PropertyMap& props) {
    for (PropTag tag : {PR_ATTACH_LONG_FILENAME, PR_ATTACH_FILENAME, PR_DISPLAY_NAME}) {
        std::string name = cleanHeaderText(props.text(tag));
        if (!name.empty())
            return name;
    }
    return {};
}

std::string attachmentFileName(const PropertyMap& props) {
    std::string name = storedAttachmentName(props);
    return name.empty() ? "attachment" : name;
}

std::string attachmentMimeType(const PropertyMap& props, const std::string& fileName) {
    // An OLE object's bytes are its storage, whatever type the object itself has.
    if (const auto* method = props.getAs<std::int32_t>(PR_ATTACH_METHOD);
        method && *method == ATTACH_OLE)
        return "application/octet-stream";
    if (auto stored = eml::validMimeType(props.text(PR_ATTACH_MIME_TAG)))
        return *stored;
    return std::string(mimeTypeForFileName(fileName));
}

// Text usable as it is in a header and in a reference from the HTML ("cid:" or a URL):
// printable ASCII without blanks, angle brackets or quotes.
std::optional<std::string> uriText(std::string_view stored) {
    std::string text = cleanHeaderText(stored);
    if (text.size() >= 2 && text.front() == '<' && text.back() == '>')
        text = text.substr(1, text.size() - 2);
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '<' || c == '>' || c == '"')
            return std::nullopt;
    }
    return text;
}

// "cid:" (in any case) followed by the whole id, as an attribute or a CSS url() holds it.
bool htmlRefersTo(std::string_view html, std::string_view contentId) {
    for (std::size_t at = html.find(contentId); at != std::string_view::npos;
         at = html.find(contentId, at + 1)) {
        if (at < 4 || !utf::equalsIgnoreAsciiCase(html.substr(at - 4, 4), "cid:"))
            continue;
        const std::size_t end = at + contentId.size();
        if (end == html.size() ||
            std::string_view("\"')> \t\r\n").find(html[end]) != std::string_view::npos)
            return true;
    }
    return false;
}

// A file name that looks like an encoded word would be decoded by readers, and GMime writes an
// ASCII name as it is; GMime also cuts a long non-ASCII name into sections inside a character.
// Such names are written in our own RFC 2231 form, where they stay literal and whole.
void encodeNameParameter(GMimeObject* object, const char* headerName, const std::string& value,
                         const char* parameter, const std::string& name) {
    GMimeHeader* header =
        g_mime_header_list_get_header(g_mime_object_get_header_list(object), headerName);
    if (header)
        g_mime_header_set_raw_value(
            header, (" " + value + ";" + eml::rfc2231Parameter(parameter, name) + "\n").c_str());
}

void encodeNameParameters(GMimeObject* object, const std::string& disposition,
                          const std::string& mimeType, const std::string& name) {
    if (name.find("=?") == std::string::npos && utf::isAscii(name))
        return;
    encodeNameParameter(object, "Content-Disposition", disposition, "filename", name);
    if (!mimeType.empty())
        encodeNameParameter(object, "Content-Type", mimeType, "name", name);
}

GRef<GMimeMessage> buildMessage(const MapiMessage& message, int depth);

GRef<GMimeObject> embeddedPart(const Attachment& attachment, const MapiMessage& inner, int depth) {
    GRef<GMimeMessage> built = buildMessage(inner, depth + 1);
    GMimeMessagePart* part = g_mime_message_part_new_with_message("rfc822", built.get());
    GMimeObject* object = GMIME_OBJECT(part);
    // The attachment's own name as stored; the message's subject only without one.
    std::string name = storedAttachmentName(attachment.props);
    if (name.empty())
        name = cleanHeaderText(inner.props.text(PR_SUBJECT));
    if (name.empty())
        name = "attachment";
    g_mime_object_set_disposition(object, "attachment");
    g_mime_object_set_content_disposition_parameter(object, "filename", name.c_str());
    encodeNameParameters(object, "attachment", "", name);
    return GRef<GMimeObject>(object);
}

GMimeContentEncoding contentEncoding(eml::PartEncoding encoding) {
    switch (encoding) {
        case eml::PartEncoding::SevenBit:
            return GMIME_CONTENT_ENCODING_7BIT;
        case eml::PartEncoding::EightBit:
            return GMIME_CONTENT_ENCODING_8BIT;
        case eml::PartEncoding::Base64:
            break;
    }
    return GMIME_CONTENT_ENCODING_BASE64;
}

GRef<GMimeObject> filePart(const Attachment& attachment, const char* disposition,
                           const std::optional<std::string>& contentId) {
    const std::string fileName = attachmentFileName(attachment.props);
    const std::string declaredType = attachmentMimeType(attachment.props, fileName);
    // Opened or read before any GMime object exists: a source that cannot be read throws. A
    // file is read as the part is written, in pieces, however large it is.
    const auto* file = std::get_if<FileSource>(&attachment.data);
    GRef<GMimeStream> fileStream = file ? openFileStream(file->path) : GRef<GMimeStream>();
    // Bytes the message holds are used where they are; only other data is read into a copy.
    const auto* stored = std::get_if<SharedBytes>(&attachment.data);
    const SharedBytes bytes = stored ? *stored
                              : file ? SharedBytes()
                                     : SharedBytes(readAttachmentBytes(attachment));
    const eml::PartForm form =
        file ? eml::PartFormForUnread(declaredType) : eml::PartFormFor(declaredType, bytes.bytes());
    const std::string& mimeType = form.mimeType;
    const std::size_t slash = mimeType.find('/');
    GMimePart* part = g_mime_part_new_with_type(mimeType.substr(0, slash).c_str(),
                                                mimeType.substr(slash + 1).c_str());
    GRef<GMimeObject> owned(GMIME_OBJECT(part));
    if (file)
        setContentStream(part, fileStream.get());
    else
        setContent(part, bytes);
    g_mime_part_set_content_encoding(part, contentEncoding(form.encoding));
    g_mime_object_set_disposition(GMIME_OBJECT(part), disposition);
    g_mime_part_set_filename(part, fileName.c_str());
    if (contentId)
        g_mime_part_set_content_id(part, contentId->c_str());
    if (auto location = uriText(attachment.props.text(PR_ATTACH_CONTENT_LOCATION)))
        g_mime_part_set_content_location(part, location->c_str());
    encodeNameParameters(GMIME_OBJECT(part), disposition, mimeType, fileName);
    return owned;
}

GRef<GMimeObject> multipartOf(const char* subtype, std::vector<GRef<GMimeObject>> parts) {
    GMimeMultipart* multipart = g_mime_multipart_new_with_subtype(subtype);
    for (const auto& part : parts)
        g_mime_multipart_add(multipart, part.get());
    return GRef<GMimeObject>(GMIME_OBJECT(multipart));
}

GRef<GMimeObject> bodyOf(const MapiMessage& message, const std::optional<std::string>& html,
                         std::vector<GRef<GMimeObject>> inlineImages) {
    GRef<GMimeObject> plain = textPart(bodyTextOf(message).value_or(""), "plain");
    if (!html)
        return plain;
    GRef<GMimeObject> htmlPart = textPart(*html, "html");
    if (!inlineImages.empty()) {
        std::vector<GRef<GMimeObject>> related;
        related.push_back(std::move(htmlPart));
        for (auto& image : inlineImages)
            related.push_back(std::move(image));
        htmlPart = multipartOf("related", std::move(related));
    }
    std::vector<GRef<GMimeObject>> alternatives;
    alternatives.push_back(std::move(plain));
    alternatives.push_back(std::move(htmlPart));
    return multipartOf("alternative", std::move(alternatives));
}

GRef<GMimeMessage> buildMessage(const MapiMessage& message, int depth) {
    GRef<GMimeMessage> mime(g_mime_message_new(TRUE));
    eml::setMessageHeaders(mime.get(), message);

    // An RTF body that encapsulates HTML gives the HTML part, as a stored HTML body does.
    std::optional<std::string> html = htmlOrEncapsulatedHtmlOf(message);
    if (html)
        html = rewriteMetaCharset(*html, "utf-8");

    std::vector<GRef<GMimeObject>> inlineImages;
    std::vector<GRef<GMimeObject>> attachments;
    for (const Attachment& attachment : message.attachments) {
        if (const auto* embedded = std::get_if<EmbeddedMessage>(&attachment.data)) {
            if (depth < kMaxEmbeddingDepth)
                attachments.push_back(embeddedPart(attachment, embedded->message(), depth));
            continue;
        }
        const auto contentId = uriText(attachment.props.text(PR_ATTACH_CONTENT_ID));
        if (html && contentId && htmlRefersTo(*html, *contentId))
            inlineImages.push_back(filePart(attachment, "inline", contentId));
        else
            attachments.push_back(filePart(attachment, "attachment", contentId));
    }

    GRef<GMimeObject> body = bodyOf(message, html, std::move(inlineImages));
    if (!attachments.empty()) {
        attachments.insert(attachments.begin(), std::move(body));
        body = multipartOf("mixed", std::move(attachments));
    }
    g_mime_message_set_mime_part(mime.get(), body.get());
    return mime;
}

}  // namespace

namespace {

// False when GMime could not write the whole message to the stream.
bool render(const MapiMessage& message, GMimeStream* stream) {
    eml::ensureGMime();
    GRef<GMimeMessage> mime = buildMessage(message, 0);
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    const ssize_t written =
        g_mime_object_write_to_stream(GMIME_OBJECT(mime.get()), options, stream);
    g_mime_format_options_free(options);
    return written >= 0 && g_mime_stream_flush(stream) == 0;
}

[[noreturn]] void notWritten() {
    throw StoreError(StoreErrorCode::Io, "the MIME message could not be written");
}

}  // namespace

Bytes EmlBytes(const MapiMessage& message) {
    eml::ensureGMime();
    const GRef<GMimeStream> stream(g_mime_stream_mem_new());
    if (!render(message, stream.get()))
        notWritten();
    const GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return Bytes(array->data, array->data + array->len);
}

void WriteEml(const MapiMessage& message, OutputSink& sink) {
    try {
        const GRef<GMimeStream> stream = eml::newSinkStream(sink);
        const bool written = render(message, stream.get());
        eml::rethrowSinkFailure(stream.get());
        if (!written)
            notWritten();
        sink.sync();
        sink.commit();
    } catch (const PstWriteError& e) {
        sink.discard();
        throw StoreError(StoreErrorCode::OutputFile, std::string("EML file: ") + e.what(),
                         e.errorNumber(), e.file());
    } catch (...) {
        sink.discard();
        throw;
    }
}

void WriteEmlFile(const MapiMessage& message, const std::filesystem::path& path,
                  const OutputWrap& wrap) {
    std::unique_ptr<OutputSink> file;
    try {
        file = std::make_unique<TemporaryOutputFile>(path);
    } catch (const PstWriteError& e) {
        throw StoreError(StoreErrorCode::OutputFile, std::string("EML file: ") + e.what(),
                         e.errorNumber(), e.file());
    }
    if (wrap)
        file = wrap(std::move(file));
    // GMime writes a line or a block at a time: gathered into large writes.
    BufferedSink buffered(std::move(file));
    try {
        WriteEml(message, buffered);
    } catch (const StoreError& e) {
        throw e.ofFile(path);
    }
}

}  // namespace velmarq::store
