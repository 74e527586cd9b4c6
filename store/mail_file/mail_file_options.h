// What a mail saved as a file of its own is written with: the labels of the RTF and HTML header
// block, and the wrapper of the output file (tests plant failures there).
#pragma once

#include "store/mail_file/header_lines.h"
#include "store/pst/output_sink.h"

namespace velmarq::store {

struct MailFileOptions {
    HeaderLabels labels;
    OutputWrap wrapOutput;
};

}  // namespace velmarq::store
