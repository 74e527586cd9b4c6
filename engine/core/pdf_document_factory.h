// How a save makes its PDF documents: shared by the save job's options and the PDF file writer.
#pragma once

#include <functional>
#include <memory>

#include "platform/pdf/pdf_document.h"

namespace velmarq::engine {

// Null for the document drawn with cairo and pango.
using PdfDocumentFactory = std::function<std::unique_ptr<platform::IPdfDocument>()>;

}  // namespace velmarq::engine
