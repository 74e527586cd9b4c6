// The four variants of the decoder (ANSI or Unicode file, normal scan or "Advance Scan") are one
// decoder given a profile; each intended difference between them is a named question here.
#pragma once

#include "pst/ltp/name_to_id_map.h"
#include "pst/ndb/layout.h"

namespace velmarq::pst {

struct DecodeProfile {
    bool unicode = true;       // a Unicode file (64-bit ids); false: ANSI
    bool advanceScan = false;  // the index came from the "Advance Scan"

    static DecodeProfile of(const Layout& layout, ScanProcedure procedure) {
        return {!layout.isAnsi(), procedure == ScanProcedure::Advance};
    }

    // 0x3FDE: the "Advance Scan" records have no nInternetCodepage.
    bool readsInternetCodepage() const { return !advanceScan; }
    // 0x8112 creates the task record only in Unicode files.
    bool knowsTaskMarker() const { return unicode; }
    // ANSI files keep the top-level display name in the contact record too.
    bool copiesDisplayNameToContact() const { return !unicode; }
    // 0x3001, 0x3004, 0x3007, 0x3008 create the message record in Unicode files.
    bool itemTagsCreateMessage() const { return unicode; }
    // cchBody counts UTF-16 characters in Unicode files, bytes in ANSI files.
    bool bodyLengthInCharacters() const { return unicode; }
    // 0x6619 stands in for a missing body: Unicode files ask for text and length, ANSI for text.
    bool bodyFallbackNeedsLength() const { return unicode; }
    // 0x8085 passes the categories test before it is kept (ANSI); Unicode files keep it as is.
    bool testsAppointmentCategories() const { return !unicode; }
    // 0x3003 of a non-text type: kept only after the byte test (Unicode) or read as 8-bit text.
    bool email1RawIsText() const { return !unicode; }
    // Subject markers of a cell whose type is damaged: 16-bit units (Unicode) or bytes (ANSI).
    bool subjectInUnits() const { return unicode; }
    // The tree loader's request to leave attachment contents unread is honoured by the normal
    // scan's readers only; the "Advance Scan" always reads them.
    bool honoursSkipAttachmentData() const { return !advanceScan; }
    // The "Advance Scan" reads a context from its first block first, then from its data tree.
    bool readsSingleBlockFirst() const { return advanceScan; }
};

}  // namespace velmarq::pst
