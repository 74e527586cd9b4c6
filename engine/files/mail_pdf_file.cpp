/*
 * Reads a mail item into header lines, attachment names and body text, then draws those texts as a
 * PDF into an output sink. The texts are copied out first, so the drawing step needs no access to
 * the item. The sink is synced and committed only after the document reports itself saved; other
 * outcomes discard it. Failures, whether returned or thrown as standard exceptions, are gathered
 * with their error number and leave as one StoreError.
 */
#include "engine/files/mail_pdf_file.h"

#include <exception>
#include <optional>

#include "store/model/mailboxes.h"
#include "store/model/message_text.h"
#include "store/model/prop_tags.h"
#include "store/model/store_error.h"
#include "store/pst/output_file.h"
#include "store/pst/write_error.h"

namespace velmarq::engine {
namespace {

// Label "Cc" with text "Ann" gives "Cc: Ann *&".
std::string headerLine(const std::string& label, const std::string& text) {
    return label + ": " + text + " *&";
}

// The document's bytes go into the file in the order they come. The PDF library sees only that
// the write failed: the system's error number is kept here.
class SinkOutput : public platform::PdfOutput {
  public:
    explicit SinkOutput(store::OutputSink& sink) : sink_(sink) {}
    void write(std::span<const std::uint8_t> bytes) override {
        try {
            sink_.writeAt(offset_, bytes);
        } catch (const store::PstWriteError& e) {
            errorNumber = e.errorNumber();
            throw;
        }
        // Reached only when the write succeeded: after blocks of 100 and 50 bytes the next one
        // goes to offset 150.
        offset_ += bytes.size();
    }
    int errorNumber = 0;  // of the file's failure, if any

  private:
    store::OutputSink& sink_;
    std::uint64_t offset_ = 0;
};

struct PdfFailure {
    std::string reason;
    int errorNumber = 0;
};

// Draws and writes the file; why not, when it could not.
std::optional<PdfFailure> tryWritePdfFile(const std::filesystem::path& path,
                                          const MailPdfTexts& texts,
                                          const MailPdfOptions& options) {
    // Declared outside the try so that the handlers can still discard it; null until the output is
    // made, which is why failed() checks it.
    std::unique_ptr<store::OutputSink> file;
    const auto failed = [&](std::string reason, int errorNumber) {
        if (file)
            file->discard();
        return PdfFailure{std::move(reason), errorNumber};
    };
    try {
        const std::unique_ptr<platform::IPdfDocument> pdf =
            options.makeDocument ? options.makeDocument() : platform::makePdfDocument();
        if (!pdf)
            return PdfFailure{"no PDF document was made"};
        file = std::make_unique<store::TemporaryOutputFile>(path);
        if (options.wrapOutput)
            file = options.wrapOutput(std::move(file));
        // Keeps a reference to the sink, so it is made after wrapOutput has had its chance to
        // replace it.
        SinkOutput output(*file);
        const platform::PdfSaveResult saved =
            ExportMailToPdf(*pdf, texts, options.logoJpeg, output);
        // The error number stays 0 when the document failed for a reason other than a
        // PstWriteError from the sink.
        if (!saved.saved)
            return failed(saved.reason.empty() ? "the PDF was not saved" : saved.reason,
                          output.errorNumber);
        // Both steps stay inside the try: a throw from either still discards the file and is
        // reported.
        file->sync();
        file->commit();
        return std::nullopt;
    } catch (const store::PstWriteError& e) {
        return failed(e.what(), e.errorNumber());
    } catch (const std::exception& e) {
        // Memory for a document that does not fit.
        return failed(e.what(), 0);
    }
}

}  // namespace

MailPdfTexts MailPdfTextsOf(store::IMailItem& item, const store::HeaderLabels& labels) {
    MailPdfTexts texts;
    // The mailboxes as the other file formats show them.
    const store::MapiMessage& message = item.message();
    texts.from = headerLine(labels.from, store::mailboxText(store::sentAsMailboxOf(message.props)));
    texts.to = headerLine(labels.to, store::recipientsText(message, store::RecipientType::To));
    if (const std::string cc = store::recipientsText(message, store::RecipientType::Cc);
        !cc.empty())
        texts.cc = headerLine(labels.cc, cc);
    texts.subject = headerLine(labels.subject, item.text(store::ItemProperty::Subject));
    std::string names;
    store::IAttachments& attachments = item.attachments();
    for (std::size_t i = 0; i < attachments.count(); ++i) {
        store::IAttachment& attachment = attachments.at(i);
        // Attachments of other methods are not named. With label "Files", "a.txt" and "b.doc" give
        // "Files : a.txt b.doc   *&", as each name brings its own trailing space.
        if (const std::int32_t method = attachment.method();
            method == store::ATTACH_BY_VALUE || method == store::ATTACH_OLE)
            names += attachment.fileName() + " ";
    }
    if (!names.empty())
        texts.attachments = labels.attachment + " : " + names + "  *&";
    texts.body = store::bodyTextOf(message).value_or(std::string());
    return texts;
}

void WritePdfFile(const std::filesystem::path& path, const MailPdfTexts& texts,
                  const MailPdfOptions& options) {
    // The error number travels along because the mail file writer decides from the StoreError
    // whether the destination itself failed.
    if (std::optional<PdfFailure> failure = tryWritePdfFile(path, texts, options))
        throw store::StoreError(store::StoreErrorCode::OutputFile,
                                path.string() + ": " + failure->reason, failure->errorNumber, path);
}

}  // namespace velmarq::engine
